#include "platform/tween/Ease.h"

namespace engine {

const char* EaseName(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InSine:
        return "InSine";
    case Ease::OutSine:
        return "OutSine";
    case Ease::InOutSine:
        return "InOutSine";
    case Ease::InQuad:
        return "InQuad";
    case Ease::OutQuad:
        return "OutQuad";
    case Ease::InOutQuad:
        return "InOutQuad";
    case Ease::InCubic:
        return "InCubic";
    case Ease::OutCubic:
        return "OutCubic";
    case Ease::InOutCubic:
        return "InOutCubic";
    case Ease::InExpo:
        return "InExpo";
    case Ease::OutExpo:
        return "OutExpo";
    case Ease::InOutExpo:
        return "InOutExpo";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    case Ease::InOutBack:
        return "InOutBack";
    case Ease::InElastic:
        return "InElastic";
    case Ease::OutElastic:
        return "OutElastic";
    case Ease::InOutElastic:
        return "InOutElastic";
    }
    return "?";
}

} // namespace engine
