// How the web view paints its pages: on the GPU where there is one, else on
// the CPU. WebKit paints page content through OpenGL by default; without a GPU
// (no DRM render node, as under Xvfb or on a bare virtual machine) that GL is
// Mesa's software rasteriser, where every repaint of changed content costs
// many times what WebKit's own CPU painter takes and holds the other
// processes' cores meanwhile.
#pragma once

#include <string_view>

namespace app::shell {

// The variable WebKit reads in each web process it starts.
inline constexpr const char* VARIAVEL_PINTURA_CPU = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether `pasta_dri` (normally /dev/dri) holds a render node (renderD*).
bool tem_no_de_render(const char* pasta_dri);

// Asks for CPU painting when there is no render node in `pasta_dri`, unless
// the user already set the variable either way. Call before the first web
// view exists.
void escolher_pintura(const char* pasta_dri = "/dev/dri");

}  // namespace app::shell
