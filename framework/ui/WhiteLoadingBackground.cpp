#include "framework/ui/WhiteLoadingBackground.h"

#include "platform/engine/Types.h"

namespace Orvane {

void WhiteLoadingBackground::Describe(engine::TypeBuilder<WhiteLoadingBackground>& t) {
    t.Field("image", &WhiteLoadingBackground::image);
    t.Method("Show", &WhiteLoadingBackground::Show).Method("Hide", &WhiteLoadingBackground::Hide);
}

} // namespace Orvane
