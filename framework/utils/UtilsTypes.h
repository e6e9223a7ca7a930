// Registration of the utilities' component types.
#pragma once

namespace Orvane {

// Registers ScreenUtils, AspectRatioScaler and the three empty components.
void RegisterUtilsTypes();

} // namespace Orvane
