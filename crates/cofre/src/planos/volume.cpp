#include "cofre/volume.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "plataforma/montagem.h"
#include "plataforma/pasta.h"
#include "planos/volume_interno.h"

namespace cofre {

std::expected<EspacoVolume, ErroIo> espaco_volume(const std::filesystem::path& caminho,
                                                   Sistema& sistema) {
  struct statvfs s {};
  int r;
  do {
    r = sistema.espaco(caminho.c_str(), &s);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return std::unexpected(ErroIo::do_sistema(errno));
  const std::uint64_t bloco = s.f_frsize ? s.f_frsize : s.f_bsize;
  return EspacoVolume{static_cast<std::uint64_t>(s.f_bavail) * bloco,
                      static_cast<std::uint64_t>(s.f_blocks) * bloco};
}

ConsultaDestino consultar_agora(const std::filesystem::path& caminho, Sistema& sistema) {
  ConsultaDestino r;
  const bool pasta = !caminho.empty() && e_pasta(caminho, sistema);
  // The backup run's rule: the empty mount point of a disk that is not
  // connected is not the destination, and its space is the system disk's.
  if (plataforma::destino_desmontado(caminho, sistema)) return r;
  r.presente = pasta;
  if (auto e = espaco_volume(caminho, sistema)) r.espaco = *e;
  return r;
}

std::vector<ConsultaDestino> consultar_com_limite(const std::vector<std::filesystem::path>& caminhos,
                                                  std::chrono::milliseconds limite,
                                                  const ConsultaFs& consulta,
                                                  const std::shared_ptr<ConsultasEmCurso>& em_curso,
                                                  Sistema& sistema) {
  using Pendente = ConsultasEmCurso::Pendente;
  const auto prazo = sistema.monotonico() + limite;
  std::vector<std::shared_ptr<Pendente>> minhas(caminhos.size());
  std::unique_lock trava(em_curso->m);
  for (std::size_t i = 0; i < caminhos.size(); ++i) {
    if (auto it = em_curso->pendentes.find(caminhos[i]); it != em_curso->pendentes.end()) {
      minhas[i] = it->second;  // still asking from an earlier call
      continue;
    }
    auto p = std::make_shared<Pendente>();
    minhas[i] = p;
    // The helper runs under this lock's wait: it cannot answer before it is
    // listed.
    const bool iniciado = sistema.executar([em_curso, p, caminho = caminhos[i], consulta] {
      ConsultaDestino r = consulta(caminho);
      std::lock_guard t(em_curso->m);
      p->resposta = r;
      p->pronta = true;
      if (auto it = em_curso->pendentes.find(caminho);
          it != em_curso->pendentes.end() && it->second == p)
        em_curso->pendentes.erase(it);
      em_curso->cv.notify_all();
    });
    if (iniciado)
      em_curso->pendentes.emplace(caminhos[i], p);
    else
      p->pronta = true;  // no helper: this one stays unanswered, hence absent
  }
  // The deadline on the system's clock; the waits in between are durations.
  auto todas = [&] { return std::ranges::all_of(minhas, [](const auto& p) { return p->pronta; }); };
  while (!todas()) {
    const auto resta = prazo - sistema.monotonico();
    if (resta <= std::chrono::steady_clock::duration::zero()) break;
    em_curso->cv.wait_for(trava, resta);
  }
  std::vector<ConsultaDestino> r(caminhos.size());
  for (std::size_t i = 0; i < caminhos.size(); ++i)
    if (minhas[i]->resposta) r[i] = *minhas[i]->resposta;
  return r;
}

namespace {

// The queries still running, for the life of the process: a later call for a
// path joins the helper already asking about it.
const std::shared_ptr<ConsultasEmCurso>& em_curso_do_sistema() {
  static const auto em_curso = std::make_shared<ConsultasEmCurso>();
  return em_curso;
}

}  // namespace

ConsultaDestino consultar_destino(const std::filesystem::path& caminho, Sistema& sistema,
                                  std::chrono::milliseconds limite) {
  return consultar_destinos({caminho}, sistema, limite).front();
}

std::vector<ConsultaDestino> consultar_destinos(const std::vector<std::filesystem::path>& caminhos,
                                                Sistema& sistema,
                                                std::chrono::milliseconds limite) {
  const ConsultaFs consulta = [&sistema](const std::filesystem::path& c) {
    return consultar_agora(c, sistema);
  };
  return consultar_com_limite(caminhos, limite, consulta, em_curso_do_sistema(), sistema);
}

}  // namespace cofre
