/*
 * Judges how well each backup plan is protected and gathers the results into one panel.
 * montar_painel reads the configuration, asks about the destinations of all plans in one go, then
 * loads each plan's history and hands both to avaliar_situacao. That function turns the history,
 * the destination states and a given time into a list of reasons, and the worst level among them
 * raises the plan's level. The worst plan level in turn becomes the panel's.
 */
#include "cofre/situacao.h"

#include <algorithm>
#include <chrono>

#include "cofre/chaves.h"
#include "cofre/config.h"
#include "cofre/volume.h"
#include "nucleo/idioma.h"

namespace cofre {

namespace {

namespace ch = std::chrono;

constexpr std::int64_t DIA = 86400;
constexpr std::int64_t HORA = 3600;
constexpr std::int64_t SEMANA = 7 * DIA;
constexpr std::int64_t LIMITE_MUITO_ANTIGO = 14 * DIA;  // at least two weeks
constexpr std::int64_t FOLGA_ATRASO = 2 * HORA;
constexpr std::int64_t TESTE_VELHO = 35 * DIA;
constexpr std::size_t MAX_ULTIMAS = 8;

// A partial run counts as complete, so it renews the age of the protection even though step 2
// still reports it as partial.
bool completo(const Execucao& e) {
  return e.tipo == TipoExecucao::Backup && (e.ok || e.parcial);
}

// Time from `fim` to `agora`; none when `fim` is not an RFC 3339 time.
std::optional<ch::nanoseconds> decorrido(const std::string& fim, Instante agora) {
  auto hora = ler_rfc3339(fim);
  if (!hora) return std::nullopt;
  return ch::duration_cast<ch::nanoseconds>(agora - hora->instante);
}

// More than `segundos` whole seconds: one nanosecond past is more.
bool mais_que(ch::nanoseconds d, std::int64_t segundos) { return d > ch::seconds(segundos); }

// Whole seconds, truncated toward zero.
std::int64_t segundos_inteiros(ch::nanoseconds d) {
  return ch::duration_cast<ch::seconds>(d).count();
}

double numero(std::int64_t n) { return static_cast<double>(n); }

void motivo(Situacao& s, Nivel nivel, std::string_view chave, std::string_view id,
            const nucleo::ArgumentosFrase& args = {}) {
  s.motivos.push_back(Motivo{nivel, std::string(chave), nucleo::frase(id, args)});
}

}  // namespace

std::string_view texto_nivel(Nivel nivel) {
  switch (nivel) {
    case Nivel::Protegido: return "protegido";
    case Nivel::Atencao: return "atencao";
    case Nivel::Desprotegido: return "desprotegido";
  }
  // Reached only by a value outside the enumeration, which then reads as the worst level.
  return "desprotegido";
}

void escrever_nivel(json::Escritor& escritor, Nivel nivel) {
  escritor.campo_texto("nivel", texto_nivel(nivel));
}

// Expected seconds between two runs. Zero hours count as one, so the result is never below 3600;
// whatever is neither hourly nor daily is taken as weekly.
std::int64_t intervalo_esperado(const Agenda& agenda) {
  if (auto* h = std::get_if<Agenda::Horas>(&agenda.valor))
    return static_cast<std::int64_t>(std::max<std::uint32_t>(h->horas, 1)) * HORA;
  if (std::holds_alternative<Agenda::Diaria>(agenda.valor)) return DIA;
  return SEMANA;
}

Situacao avaliar_situacao(const Plano& plano, const std::vector<SituacaoDestino>& destinos,
                          const std::vector<Execucao>& historico, Instante agora) {
  const Execucao* ultimo_completo = nullptr;
  const Execucao* primeiro_completo = nullptr;
  const Execucao* ultimo_backup = nullptr;
  const Execucao* ultimo_teste = nullptr;
  // Later entries overwrite earlier ones, so the history must run from oldest to newest. The
  // pointers refer into `historico` and stay valid only while it is unchanged.
  for (const auto& e : historico) {
    if (completo(e)) {
      ultimo_completo = &e;
      if (!primeiro_completo) primeiro_completo = &e;
    }
    if (e.tipo == TipoExecucao::Backup) ultimo_backup = &e;
    if (e.tipo == TipoExecucao::Teste) ultimo_teste = &e;
  }

  Situacao s;

  // 1. Age of the protection.
  auto idade = ultimo_completo ? decorrido(ultimo_completo->fim, agora) : std::nullopt;
  // No age means either no complete backup or one whose end time cannot be read; both lead to
  // "nunca". An end time ahead of `agora` gives a negative age, which passes no limit.
  if (idade) {
    const std::int64_t y = intervalo_esperado(plano.agenda);
    // A daily plan is late after 2 * 24 + 2 = 50 hours and very old after max(7, 14) = 14 days; a
    // weekly one after 14 days and 2 hours, and after 49 days. The longer limit is tested first,
    // since the shorter one would match those ages too.
    if (mais_que(*idade, std::max(7 * y, LIMITE_MUITO_ANTIGO))) {
      motivo(s, Nivel::Desprotegido, "muito_antigo", "sit-muito-antigo",
             {{"dias", numero(segundos_inteiros(*idade) / DIA)}});
    } else if (mais_que(*idade, 2 * y + FOLGA_ATRASO)) {
      // The age is shown in whole units, rounded down: for an hourly plan, 5 h 40 min gives n = 5
      // hours and 47 hours gives n = 1 day.
      const std::int64_t seg = segundos_inteiros(*idade);
      if (seg < DIA)
        motivo(s, Nivel::Atencao, "atrasado", "sit-atrasado-horas", {{"n", numero(seg / HORA)}});
      else
        motivo(s, Nivel::Atencao, "atrasado", "sit-atrasado-dias", {{"n", numero(seg / DIA)}});
    }
  } else {
    motivo(s, Nivel::Desprotegido, "nunca", "sit-nunca");
  }

  // 2. Outcome of the last backup.
  if (ultimo_backup) {
    // Tested before `ok`, so a partial run gives this reason whatever its `ok` says.
    if (ultimo_backup->parcial)
      motivo(s, Nivel::Atencao, "parcial", "sit-parcial",
             {{"n", static_cast<double>(ultimo_backup->problemas)}});
    else if (!ultimo_backup->ok)
      motivo(s, Nivel::Atencao, "falhou", "sit-falhou", {{"mensagem", ultimo_backup->mensagem}});
  }

  // 3. Destinations not connected now.
  for (const auto& d : destinos)
    if (!d.ligado)
      motivo(s, Nivel::Atencao, "destino_ausente", "sit-destino-ausente", {{"destino", d.caminho}});

  // 4. A single copy, unless it already lives off this computer.
  if (plano.destinos.size() == 1 && plano.destinos[0].tipo != TipoDestino::Nuvem)
    motivo(s, Nivel::Protegido, "um_destino", "sit-um-destino");

  // 5. Restore tests, once there is something to restore.
  if (ultimo_completo) {
    // Only the latest test counts: a failed one outweighs an earlier success.
    if (ultimo_teste && ultimo_teste->ok) {
      auto d = decorrido(ultimo_teste->fim, agora);
      if (d && mais_que(*d, TESTE_VELHO)) motivo(s, Nivel::Atencao, "teste_antigo", "sit-teste-antigo");
    } else if (ultimo_teste) {
      motivo(s, Nivel::Atencao, "teste_falhou", "sit-teste-falhou");
    } else {
      // Not null here, because it is set together with ultimo_completo. Counting from the first
      // complete backup gives a plan one week before the missing test is reported.
      auto d = decorrido(primeiro_completo->fim, agora);
      if (d && mais_que(*d, SEMANA)) motivo(s, Nivel::Atencao, "sem_teste", "sit-sem-teste");
    }
  }

  // 6. Summary.
  for (const auto& m : s.motivos) s.nivel = std::max(s.nivel, m.nivel);
  // These figures come from the last complete run, not the last attempt, so after a failed run
  // they still describe the older backup.
  if (ultimo_completo) {
    s.ultimo_backup = ultimo_completo->fim;
    s.arquivos = ultimo_completo->arquivos;
    s.bytes = ultimo_completo->bytes;
  }
  if (ultimo_teste && ultimo_teste->ok) s.ultimo_teste = ultimo_teste->fim;
  return s;
}

namespace {

SituacaoDestino situacao_de(const Destino& destino, const ConsultaDestino& c) {
  SituacaoDestino s{destino.tipo, destino.caminho, destino.rotulo, c.presente, std::nullopt};
  if (c.espaco) s.livre = c.espaco->livre;
  return s;
}

}  // namespace

std::expected<Painel, ErroCofre> montar_painel(const Contexto& ctx) {
  auto config = ler_config(ctx);
  if (!config) return std::unexpected(config.error());
  // One clock reading for all plans, so their ages are comparable.
  const Instante agora = ctx.sis().agora();

  // Every destination of every plan at once, so that several mounts that do
  // not answer cost one time limit, not one each.
  std::vector<std::filesystem::path> caminhos;
  for (const auto& plano : config->planos)
    for (const auto& d : plano.destinos) caminhos.emplace_back(d.caminho);
  const auto consultas = consultar_destinos(caminhos, ctx.sis());

  Painel painel;
  std::size_t k = 0;
  for (auto& plano : config->planos) {
    ResumoPlano r;
    // `consultas` holds one answer per path in the order gathered above, so k must advance through
    // plans and destinations in that same nesting.
    for (const auto& d : plano.destinos) r.destinos.push_back(situacao_de(d, consultas[k++]));
    const auto historico = ler_historico(plano.id, ctx);
    r.situacao = avaliar_situacao(plano, r.destinos, historico, agora);
    const std::size_t n = std::min(MAX_ULTIMAS, historico.size());
    // Reverse iteration puts the newest run first.
    r.ultimas.assign(historico.rbegin(), historico.rbegin() + static_cast<std::ptrdiff_t>(n));
    r.pede_senha = plano.criptografado && !carregar_chave_guardada(plano.id, ctx);
    // Stays empty when there are no plans. std::max relies on the values of Nivel growing from
    // Protegido to Desprotegido.
    painel.nivel = std::max(painel.nivel.value_or(Nivel::Protegido), r.situacao.nivel);
    // Moved last, because the steps above still read the plan's id, destinations and schedule.
    r.plano = std::move(plano);
    painel.planos.push_back(std::move(r));
  }
  return painel;
}

}  // namespace cofre
