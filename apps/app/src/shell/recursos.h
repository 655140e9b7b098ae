// Which embedded file answers a request of the page, and its MIME type.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app::shell {

// The page's origin and its content security policy (sent with every HTML
// file).
inline constexpr std::string_view ORIGEM = "tavori://app/";
inline constexpr std::string_view POLITICA_CONTEUDO =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self' data:";

// The embedded path ("/index.html", "/assets/x.js") that answers the request
// path, or none. Tries the path itself ("" and "/" mean the start page), then
// path + ".html", path + "/index.html", then the start page. Under /assets/
// only the path itself counts: a missing script must fail as missing, not
// come back as HTML.
std::optional<std::string> resolver_caminho(std::string_view caminho,
                                            const std::function<bool(std::string_view)>& existe);

// The MIME type of an embedded file by its extension; octet-stream when
// unknown.
std::string_view tipo_mime(std::string_view caminho);

}  // namespace app::shell
