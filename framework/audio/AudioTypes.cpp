/*
 * Makes AudioManager known to the engine by name, as a Behaviour component.
 */
#include "framework/audio/AudioTypes.h"

#include "framework/audio/AudioManager.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterAudioManagerTypes() {
    engine::RegisterType<AudioManager, engine::Behaviour>("AudioManager");
}

} // namespace Orvane
