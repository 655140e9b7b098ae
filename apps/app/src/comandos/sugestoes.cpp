/*
 * Turns the user's environment, files and mount table into suggestions for the plan wizard. Source
 * folders come from the XDG entry or from conventional names, the first existing one winning.
 * Destinations are gathered as candidates first, mounted volumes and then cloud folders, and only
 * afterwards checked together, so that results are matched to candidates by index. Volume names
 * come from a map of labels keyed by resolved device path, which is why mount sources are resolved
 * before the lookup. A file or table that cannot be read counts as empty text and merely yields
 * fewer suggestions.
 */
#include "comandos/sugestoes.h"

#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "cofre/arquivo.h"
#include "cofre/repo.h"
#include "cofre/volume.h"
#include "nucleo/idioma.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// An existing folder: metadata readable (links followed), a directory.
bool pasta_existe(cofre::Sistema& s, const std::string& caminho) {
  struct stat st {};
  return !caminho.empty() && s.estado(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole file, or "" when it cannot be read.
std::string ler_tudo(cofre::Sistema& s, const fs::path& p) {
  return cofre::ler_arquivo_inteiro(p.string(), s).value_or(std::string());
}

// The real path of `p`, or none.
std::optional<fs::path> real(cofre::Sistema& s, const fs::path& p) {
  auto r = s.caminho_real(p.c_str());
  if (!r) return std::nullopt;
  return fs::path(*r);
}

// mountinfo escapes space, tab, line feed and backslash as \ooo.
std::string sem_escape(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Needs a backslash and three octal digits within the text; anything else is copied unchanged.
    // For example, "\040" gives 0*64 + 4*8 + 0 = 32, a space.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      r += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      r += s[i];
    }
  }
  return r;
}

bool abaixo_de(std::string_view ponto, std::string_view raiz) {
  // The slash check keeps whole path components: "/media/ana/USB" is below "/media/ana", but
  // "/media/anabela" is not, nor is "/media/ana" itself.
  return ponto.size() > raiz.size() && ponto.starts_with(raiz) && ponto[raiz.size()] == '/';
}

std::string usuario_atual(cofre::Sistema& s) {
  // An unset or empty USER falls back to the password database. When that has no entry either, the
  // empty name makes volumes_externos skip the per-user media folders.
  if (auto u = s.variavel("USER"); u && !u->empty()) return *u;
  if (const passwd* p = ::getpwuid(s.usuario())) return p->pw_name;
  return {};
}

// A block device (or the disk that holds a partition) marked removable.
bool dispositivo_removivel(cofre::Sistema& s, std::string_view fonte) {
  if (!fonte.starts_with("/dev/")) return false;
  const auto dispositivo = real(s, fs::path(fonte));
  if (!dispositivo) return false;
  // The sysfs link resolves to the device's real directory, where a partition lies inside its
  // disk: for sdb1 the path ends in "sdb/sdb1". The partition has no "removable" file of its own,
  // so the parent directory is tried as well.
  const auto bloco = real(s, fs::path("/sys/class/block") / dispositivo->filename());
  if (!bloco) return false;
  for (const fs::path& p : {*bloco / "removable", bloco->parent_path() / "removable"}) {
    if (ler_tudo(s, p).starts_with("1")) return true;
  }
  return false;
}

// Labels of block devices, by their resolved device path.
std::map<std::string, std::string> rotulos(cofre::Sistema& s) {
  std::map<std::string, std::string> r;
  const fs::path pasta = "/dev/disk/by-label";
  std::vector<cofre::EntradaPasta> entradas;
  (void)s.listar(pasta.c_str(), entradas);  // the entries read before a failure still count
  for (const auto& entrada : entradas) {
    // The entries are links named after the label, so resolving one gives the device node that
    // serves as the map key.
    const auto dispositivo = real(s, pasta / entrada.nome);
    if (!dispositivo) continue;
    // udev writes blanks and other unsafe bytes as \xNN.
    std::string nome = entrada.nome, limpo;
    for (std::size_t i = 0; i < nome.size(); ++i) {
      if (nome[i] == '\\' && i + 3 < nome.size() && nome[i + 1] == 'x' &&
          std::isxdigit(static_cast<unsigned char>(nome[i + 2])) &&
          std::isxdigit(static_cast<unsigned char>(nome[i + 3]))) {
        // The two characters are already known to be hex digits, so stoi cannot throw here; "\x20"
        // becomes 32, a space.
        limpo += static_cast<char>(std::stoi(nome.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        limpo += nome[i];
      }
    }
    r[dispositivo->string()] = limpo;
  }
  return r;
}

struct Candidato {
  std::string nome;
  std::string caminho;
  cofre::TipoDestino tipo;
};

}  // namespace

std::string pasta_pessoal(cofre::Sistema& s) {
  if (auto v = s.variavel("USERPROFILE")) return *v;
  if (auto v = s.variavel("HOME")) return *v;
  return {};
}

std::optional<std::string> pasta_xdg(std::string_view chave, cofre::Sistema& s) {
  const std::string home = pasta_pessoal(s);
  std::string config;
  // An empty or relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
  if (auto x = s.variavel("XDG_CONFIG_HOME"); x && !x->empty() && x->front() == '/') config = *x;
  else config = cofre::juntar_caminho(home, ".config");
  const std::string texto = ler_tudo(s, cofre::juntar_caminho(config, "user-dirs.dirs"));
  for (std::string_view resto = texto; !resto.empty();) {
    const auto nl = resto.find('\n');
    std::string_view l = resto.substr(0, nl);
    resto = nl == std::string_view::npos ? std::string_view() : resto.substr(nl + 1);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    // The key must be followed directly by '=', so a longer name with the same beginning does not
    // match. The first matching line decides: if its value is malformed, the function returns none
    // instead of reading on.
    if (!l.starts_with(chave) || l.size() <= chave.size() || l[chave.size()] != '=') continue;
    l.remove_prefix(chave.size() + 1);
    if (l.size() < 2 || l.front() != '"') return std::nullopt;
    const auto fecha = l.find('"', 1);
    if (fecha == std::string_view::npos) return std::nullopt;
    std::string valor(l.substr(1, fecha - 1));
    if (valor.starts_with("$HOME")) {
      if (home.empty()) return std::nullopt;
      // Drops the five characters of "$HOME" and puts the home in front: with "/home/ana", the
      // value "$HOME/Docs" becomes "/home/ana/Docs". The absolute-path check below runs on this
      // expanded value.
      valor = home + valor.substr(5);
    }
    if (valor.empty() || valor.front() != '/') return std::nullopt;
    while (valor.size() > 1 && valor.back() == '/') valor.pop_back();
    // Both sides lose their trailing slashes before the comparison, so that "$HOME/" is still
    // recognised as the home itself.
    std::string h = home;
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    if (valor == h) return std::nullopt;  // an unused directory is set to the home itself
    return valor;
  }
  return std::nullopt;
}

std::vector<VolumeMontado> volumes_externos(std::string_view mountinfo, std::string_view usuario,
                                            const std::function<bool(std::string_view)>& removivel) {
  // Keyed by mount point, which gives the sorted result; when several lines name the same mount
  // point, the last one's source is kept.
  std::map<std::string, std::string> achados;
  const std::string media = "/media/" + std::string(usuario);
  const std::string run_media = "/run/media/" + std::string(usuario);
  while (!mountinfo.empty()) {
    const auto nl = mountinfo.find('\n');
    std::string_view linha = mountinfo.substr(0, nl);
    mountinfo = nl == std::string_view::npos ? std::string_view() : mountinfo.substr(nl + 1);
    std::vector<std::string_view> campos;
    while (!linha.empty()) {
      const auto esp = linha.find(' ');
      campos.push_back(linha.substr(0, esp));
      if (esp == std::string_view::npos) break;
      linha.remove_prefix(esp + 1);
    }
    // Seven fields are the least that make the search from index 6 valid. A variable number of
    // optional fields stands there before a lone "-", so the source is found relative to it. In
    // "36 35 8:17 / /mnt/usb rw shared:1 - ext4 /dev/sdb1 rw" the mount point is field 4, the dash
    // field 7 and the source field 9.
    if (campos.size() < 7) continue;
    const auto traco = std::find(campos.begin() + 6, campos.end(), std::string_view("-"));
    if (traco == campos.end() || traco + 2 >= campos.end()) continue;
    const std::string ponto = sem_escape(campos[4]);
    const std::string fonte = sem_escape(*(traco + 2));
    const bool por_lugar = (!usuario.empty() && (abaixo_de(ponto, media) || abaixo_de(ponto, run_media))) ||
                           ponto == "/mnt" || abaixo_de(ponto, "/mnt");
    // The location is tested first, so the removable check, which reads sysfs when called from
    // destinos_sugeridos, runs only for mounts elsewhere. An empty callback is accepted and leaves
    // location as the only criterion.
    if (por_lugar || (removivel && removivel(fonte))) achados[ponto] = fonte;
  }
  std::vector<VolumeMontado> r;
  for (auto& [ponto, fonte] : achados) r.push_back({ponto, fonte});
  return r;
}

std::vector<DestinoSugerido> pastas_sugeridas(cofre::Sistema& s) {
  struct Linha {
    const char* id;
    const char* xdg;
    const char* ingles;
    const char* portugues;
  };
  static constexpr Linha LINHAS[] = {
      {"pasta-documentos", "XDG_DOCUMENTS_DIR", "Documents", "Documentos"},
      {"pasta-imagens", "XDG_PICTURES_DIR", "Pictures", "Imagens"},
      {"pasta-area-de-trabalho", "XDG_DESKTOP_DIR", "Desktop", "Área de Trabalho"},
      {"pasta-videos", "XDG_VIDEOS_DIR", "Videos", "Vídeos"},
      {"pasta-musicas", "XDG_MUSIC_DIR", "Music", "Músicas"},
      {"pasta-downloads", "XDG_DOWNLOAD_DIR", "Downloads", "Downloads"},
  };
  const std::string home = pasta_pessoal(s);
  std::vector<DestinoSugerido> r;
  for (const auto& l : LINHAS) {
    std::vector<std::string> candidatos;
    // Candidates go in order of preference: the user's own XDG setting, the English and Portuguese
    // names under the home, then the same names under OneDrive. The loop below stops at the first
    // existing folder, so each row adds at most one suggestion.
    if (auto x = pasta_xdg(l.xdg, s)) candidatos.push_back(*x);
    candidatos.push_back(cofre::juntar_caminho(home, l.ingles));
    candidatos.push_back(cofre::juntar_caminho(home, l.portugues));
    if (auto od = s.variavel("OneDrive")) {
      candidatos.push_back(cofre::juntar_caminho(*od, l.ingles));
      candidatos.push_back(cofre::juntar_caminho(*od, l.portugues));
    }
    for (const auto& c : candidatos) {
      if (!pasta_existe(s, c)) continue;
      r.push_back({nucleo::frase(l.id), c, std::nullopt, std::nullopt, std::nullopt});
      break;
    }
  }
  return r;
}

std::vector<DestinoSugerido> destinos_sugeridos(std::chrono::milliseconds limite,
                                                cofre::Sistema& s) {
  std::vector<Candidato> candidatos;
  const auto nomes = rotulos(s);
  const auto removivel = [&s](std::string_view fonte) { return dispositivo_removivel(s, fonte); };
  for (const auto& v : volumes_externos(s.tabela_montagens().value_or(std::string()),
                                        usuario_atual(s), removivel)) {
    std::string rotulo;
    if (v.fonte.starts_with("/dev/")) {
      if (const auto dispositivo = real(s, v.fonte)) {
        if (auto it = nomes.find(dispositivo->string()); it != nomes.end()) rotulo = it->second;
      }
    }
    // Without a label the last part of the mount point serves as the name, so "/media/ana/USB"
    // shows as "USB".
    if (rotulo.empty()) rotulo = fs::path(v.ponto).filename().string();
    candidatos.push_back({nucleo::frase("app-volume", {{"rotulo", rotulo}, {"caminho", v.ponto}}),
                          v.ponto, cofre::TipoDestino::Disco});
  }
  const std::string home = pasta_pessoal(s);
  const std::string onedrive =
      s.variavel("OneDrive").value_or(cofre::juntar_caminho(home, "OneDrive"));
  for (const auto& [nome, caminho] : std::initializer_list<std::pair<const char*, std::string>>{
           {"OneDrive", onedrive},
           {"Google Drive", cofre::juntar_caminho(home, "Google Drive")},
           {"Google Drive", cofre::juntar_caminho(home, "GoogleDrive")},
           {"Dropbox", cofre::juntar_caminho(home, "Dropbox")},
       }) {
    candidatos.push_back({nome, caminho, cofre::TipoDestino::Nuvem});
  }

  // Presence and space of every candidate at once, within one bound: a
  // network mount that stopped answering must not hold the page.
  std::vector<fs::path> caminhos;
  for (const auto& c : candidatos) caminhos.emplace_back(c.caminho);
  // The answers are read back by position, so caminhos must keep the order and length of
  // candidatos.
  const auto consultas = cofre::consultar_destinos(caminhos, s, limite);

  std::vector<DestinoSugerido> r;
  for (std::size_t i = 0; i < candidatos.size(); ++i) {
    const auto& c = candidatos[i];
    if (!consultas[i].presente) continue;
    // Two candidates can share a path, for instance when the OneDrive variable points at a mounted
    // volume. The earlier one stays, so the volume entry wins over the cloud entry. Inside the
    // lambda, and from the declaration below, `s` is a suggestion and hides the Sistema parameter.
    if (std::ranges::any_of(r, [&](const DestinoSugerido& s) { return s.caminho == c.caminho; }))
      continue;
    DestinoSugerido s{c.nome, c.caminho, c.tipo, std::nullopt, std::nullopt};
    // A present destination whose space is unknown is still suggested, with both figures left
    // unset.
    if (consultas[i].espaco) {
      s.livre = consultas[i].espaco->livre;
      s.total = consultas[i].espaco->total;
    }
    r.push_back(std::move(s));
  }
  return r;
}

std::expected<InfoPasta, std::string> info_pasta(const std::string& caminho,
                                                 std::chrono::milliseconds limite,
                                                 const cofre::Contexto& ctx) {
  const auto consulta = cofre::consultar_destino(caminho, ctx.sis(), limite);
  // Returning here means that backups are searched for only in a folder that answered as present
  // within the limit.
  if (caminho.empty() || !consulta.presente)
    return std::unexpected(nucleo::frase("app-pasta-inexistente"));
  InfoPasta info;
  info.caminho = caminho;
  if (consulta.espaco) {
    info.livre = consulta.espaco->livre;
    info.total = consulta.espaco->total;
  }
  for (const auto& [pasta, repo] : cofre::procurar_backups(caminho, ctx)) {
    info.backups.push_back(repo.computador + " \u00b7 " + repo.nome_plano);
  }
  return info;
}

}  // namespace app
