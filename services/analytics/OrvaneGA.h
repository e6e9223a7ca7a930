// The start of the game-analytics SDK: the build label (version, cohort and the campaign's kind)
// and the user id. `GAMgr` is the plain component that starts the SDK from a scene of its own.
#pragma once

#include <optional>
#include <string>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class OrvaneGA : public SceneSingleton<OrvaneGA> {
public:
    // True once the game-analytics SDK was started in this run.
    static inline bool Initialized = false;

    void Initialize();
    // The build label: version, a blank, the cohort ("Default" when none) and "_roas" or "_norm"
    // after the campaign; not yet cut to the SDK's 32 characters.
    static std::string BuildLabel(const std::string& version, const std::optional<std::string>& cohort,
                                  const std::string& campaign);
    static void Describe(engine::TypeBuilder<OrvaneGA>& t);

protected:
    void Awake() override;
};

class GAMgr : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<GAMgr>& t);

protected:
    void Awake() override;
};

} // namespace Orvane
