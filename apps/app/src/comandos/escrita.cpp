/*
 * Turns the engine's results into compact JSON text for answers and events. Each public function
 * makes its own text buffer and a writer over it, writes one value and moves the text out, so
 * calls share no state. The helpers in the unnamed namespace append to the caller's writer, and so
 * must be called where their output fits: some write a key and its value, others only a value that
 * needs its key written first. Functions that write a configuration or a plan can fail, and then
 * give back the error instead of the partial text.
 */
#include "comandos/escrita.h"

#include <variant>

#include "cofre/historico.h"
#include "cofre/json.h"
#include "cofre/plano_json.h"
#include "nucleo/utf8.h"

namespace app {

namespace {

using cofre::json::Escritor;
using cofre::json::Forma;
using cofre::json::SaidaTexto;

// A text that may not be UTF-8, as a valid JSON string.
void texto(Escritor& e, std::string_view nome, std::string_view v) {
  e.chave(nome);
  // The check comes first so that valid text is written as it is; only invalid text goes through
  // the replacing step.
  if (nucleo::utf8_valido(v)) e.texto(v);
  else e.texto(nucleo::utf8_substituir(v));
}

// The same check without a key, for list items, for a bare top-level string and for values whose
// key is already written.
void valor_texto(Escritor& e, std::string_view v) {
  if (nucleo::utf8_valido(v)) e.texto(v);
  else e.texto(nucleo::utf8_substituir(v));
}

// The key is written even when there is no value, so the page can tell zero from unknown: a
// `livre` of 0 gives "livre":0, an empty one gives "livre":null.
void opcional(Escritor& e, std::string_view nome, const std::optional<std::uint64_t>& v) {
  e.chave(nome);
  if (v) e.numero(*v);
  else e.nulo();
}

// A present but empty string is written as "", and only a missing one as null.
void opcional(Escritor& e, std::string_view nome, const std::optional<std::string>& v) {
  e.chave(nome);
  if (v) valor_texto(e, *v);
  else e.nulo();
}

// Each problem becomes a two-item list, not an object: key "a.txt" with message "denied" gives
// [["a.txt","denied"]]. No problems give an empty list, so the field is still there.
void problemas(Escritor& e, std::string_view nome, const std::vector<cofre::Problema>& lista) {
  e.chave(nome);
  e.inicio_lista();
  for (const auto& [chave, mensagem] : lista) {
    e.inicio_lista();
    valor_texto(e, chave);
    valor_texto(e, mensagem);
    e.fim_lista();
  }
  e.fim_lista();
}

// Writes only the list. Inside an object the caller must write the key first, unlike with
// `problemas`, which takes the name and writes it.
void textos(Escritor& e, const std::vector<std::string>& lista) {
  e.inicio_lista();
  for (const auto& t : lista) valor_texto(e, t);
  e.fim_lista();
}

// `etapa` tells the page which other fields to expect. The last branch takes whatever is neither
// Lendo nor Copiando, so a new alternative in the variant needs its own branch or it would be
// shown as "limpando".
void andamento(Escritor& e, const cofre::Andamento& a) {
  e.inicio_objeto();
  if (const auto* l = std::get_if<cofre::Andamento::Lendo>(&a.valor)) {
    e.campo_texto("etapa", "lendo");
    e.campo_numero("arquivos", l->arquivos);
  } else if (const auto* c = std::get_if<cofre::Andamento::Copiando>(&a.valor)) {
    e.campo_texto("etapa", "copiando");
    e.campo_numero("feitos", c->feitos);
    e.campo_numero("total", c->total);
    e.campo_numero("bytes_feitos", c->bytes_feitos);
    e.campo_numero("bytes_total", c->bytes_total);
    texto(e, "atual", c->atual);
  } else {
    e.campo_texto("etapa", "limpando");
  }
  e.fim_objeto();
}

// Writes the bare object, so the key comes from the caller. A cancelled run has the same fields as
// a complete one, and `cancelado` is what tells them apart.
void resultado_backup(Escritor& e, const cofre::ResultadoBackup& r) {
  e.inicio_objeto();
  texto(e, "carimbo", r.carimbo);
  e.campo_numero("arquivos", r.arquivos);
  e.campo_numero("bytes", r.bytes);
  e.campo_numero("copiados", r.copiados);
  e.campo_numero("bytes_copiados", r.bytes_copiados);
  e.campo_numero("versionados", r.versionados);
  e.campo_numero("apagados", r.apagados);
  problemas(e, "problemas", r.problemas);
  e.chave("origens_ausentes");
  textos(e, r.origens_ausentes);
  e.campo_booleano("cancelado", r.cancelado);
  e.campo_numero("segundos", r.segundos);
  e.fim_objeto();
}

// The keys stay the same for source and destination folders; a missing type or size is null.
void sugestao(Escritor& e, const DestinoSugerido& s) {
  e.inicio_objeto();
  texto(e, "nome", s.nome);
  texto(e, "caminho", s.caminho);
  e.chave("tipo");
  if (s.tipo) e.texto(cofre::nome_do_tipo(*s.tipo));
  else e.nulo();
  opcional(e, "livre", s.livre);
  opcional(e, "total", s.total);
  e.fim_objeto();
}

}  // namespace

// The result includes the quotes, so it is a complete JSON value by itself: abc becomes "abc".
std::string json_texto(std::string_view v) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  valor_texto(e, v);
  // The text is a member of a local, which a plain return would copy; the explicit move avoids
  // that.
  return std::move(s.texto);
}

// Nests the stage object under its own key, for example
// {"plano":"p1","destino":0,"andamento":{"etapa":"lendo","arquivos":12}}.
std::string json_progresso(std::string_view plano, std::uint64_t destino,
                           const cofre::Andamento& a) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  texto(e, "plano", plano);
  e.campo_numero("destino", destino);
  e.chave("andamento");
  andamento(e, a);
  e.fim_objeto();
  return std::move(s.texto);
}

std::string json_linha_diario(const cofre::LinhaDiario& linha) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  texto(e, "hora", linha.hora);
  e.campo_texto("nivel", cofre::nome_nivel(linha.nivel));
  texto(e, "etapa", linha.etapa);
  texto(e, "mensagem", linha.mensagem);
  e.fim_objeto();
  return std::move(s.texto);
}

// A flat object with no `etapa` and no plan, unlike the backup progress, so the two payloads
// cannot be read by the same code.
std::string json_progresso_restauro(const cofre::ProgressoRestauro& p) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  e.campo_numero("feitos", p.feitos);
  e.campo_numero("total", p.total);
  texto(e, "atual", p.atual);
  e.fim_objeto();
  return std::move(s.texto);
}

std::string json_estado_janela(bool maximizada) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  e.campo_booleano("maximizada", maximizada);
  e.fim_objeto();
  return std::move(s.texto);
}

std::string json_sobre(const Sobre& sobre) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  texto(e, "versao", sobre.versao);
  texto(e, "computador", sobre.computador);
  e.campo_booleano("agenda_automatica", sobre.agenda_automatica);
  texto(e, "pasta_config", sobre.pasta_config);
  e.fim_objeto();
  return std::move(s.texto);
}

std::expected<std::string, cofre::ErroIo> json_config(const cofre::Config& config) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  // On failure the buffer may hold half an object; it is dropped with the locals and only the
  // error leaves.
  if (auto r = cofre::escrever_config(config, e); !r) return std::unexpected(r.error());
  return std::move(s.texto);
}

std::string json_textos(const std::vector<std::string>& lista) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  textos(e, lista);
  return std::move(s.texto);
}

// Gives one object per destination, in the order received. `resultado` is null when the
// destination has no result, so the page must check it before reading the counts; `ok` and
// `mensagem` are written either way.
std::string json_resultados_backup(const std::vector<cofre::ResultadoDestino>& resultados) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  for (const auto& r : resultados) {
    e.inicio_objeto();
    texto(e, "destino", r.destino);
    e.campo_booleano("ok", r.ok);
    texto(e, "mensagem", r.mensagem);
    e.chave("resultado");
    if (r.resultado) resultado_backup(e, *r.resultado);
    else e.nulo();
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(s.texto);
}

// Two kinds of failure share one shape: a test that gave an error instead of an outcome, and one
// that gave an outcome with `ok` false. Both write the same four keys after `destino`.
std::string json_resultados_teste(const std::vector<cofre::ResultadoTeste>& resultados) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  for (const auto& r : resultados) {
    e.inicio_objeto();
    texto(e, "destino", r.destino);
    if (!r.desfecho) {
      e.campo_booleano("ok", false);
      // Zeros stand in for the missing counts so the page finds numbers here too. The explicit
      // type means the call does not depend on how a plain int would be taken.
      e.campo_numero("conferidos", std::uint64_t{0});
      e.campo_numero("bytes", std::uint64_t{0});
      texto(e, "mensagem", cofre::mostrar_erro(r.desfecho.error()));
    } else {
      const auto& d = *r.desfecho;
      e.campo_booleano("ok", d.ok);
      e.campo_numero("conferidos", d.conferidos);
      e.campo_numero("bytes", d.bytes);
      // Only the first problem is shown: "a.txt" with "differs" gives "a.txt: differs", and later
      // ones are left out. The empty check must come before front(), which is undefined on an
      // empty vector.
      texto(e, "mensagem",
            d.problemas.empty() ? std::string()
                                : d.problemas.front().first + ": " + d.problemas.front().second);
    }
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(s.texto);
}

// Builds the whole panel in one pass: the overall level, then the plans with their situation,
// destinations and latest runs. An error in a plan or a path returns at once with objects still
// open, which is harmless because the partial text is discarded. One such plan therefore fails the
// whole answer.
std::expected<std::string, cofre::ErroIo> json_painel(const cofre::Painel& painel) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  // escrever_nivel is called with no key before it because it writes the key itself, so the empty
  // case has to write both key and null.
  if (painel.nivel) {
    cofre::escrever_nivel(e, *painel.nivel);
  } else {
    e.chave("nivel");
    e.nulo();
  }
  e.chave("planos");
  e.inicio_lista();
  for (const auto& p : painel.planos) {
    e.inicio_objeto();
    e.chave("plano");
    if (auto r = cofre::serializar_plano(p.plano, e); !r) return std::unexpected(r.error());
    e.chave("situacao");
    e.inicio_objeto();
    cofre::escrever_nivel(e, p.situacao.nivel);
    e.chave("motivos");
    e.inicio_lista();
    // Every reason carries its own level beside the plan's overall one.
    for (const auto& m : p.situacao.motivos) {
      e.inicio_objeto();
      cofre::escrever_nivel(e, m.nivel);
      texto(e, "chave", m.chave);
      texto(e, "texto", m.texto);
      e.fim_objeto();
    }
    e.fim_lista();
    opcional(e, "ultimo_backup", p.situacao.ultimo_backup);
    opcional(e, "ultimo_teste", p.situacao.ultimo_teste);
    e.campo_numero("arquivos", p.situacao.arquivos);
    e.campo_numero("bytes", p.situacao.bytes);
    e.fim_objeto();
    e.chave("destinos");
    e.inicio_lista();
    for (const auto& d : p.destinos) {
      e.inicio_objeto();
      cofre::escrever_tipo_destino(e, d.tipo);
      // The path goes through a call that can fail, while the label below has its invalid bytes
      // replaced.
      if (auto r = cofre::escrever_caminho(e, d.caminho); !r) return std::unexpected(r.error());
      texto(e, "rotulo", d.rotulo);
      e.campo_booleano("ligado", d.ligado);
      opcional(e, "livre", d.livre);
      e.fim_objeto();
    }
    e.fim_lista();
    e.campo_booleano("pede_senha", p.pede_senha);
    e.chave("ultimas");
    e.inicio_lista();
    for (const auto& x : p.ultimas) {
      // History texts were checked as UTF-8 when their line was read.
      cofre::escrever_execucao(e, x);
    }
    e.fim_lista();
    e.fim_objeto();
  }
  e.fim_lista();
  // Written at the top level, beside the list of plans, and null when there is no value.
  opcional(e, "ocupado", painel.ocupado);
  e.fim_objeto();
  // Many calls above return nothing that is checked, so the writer's own result is asked once
  // here, before the text is handed out.
  if (auto r = e.resultado(); !r) return std::unexpected(r.error());
  return std::move(s.texto);
}

// Keeps the order of the input; any sorting has to be done before the call.
std::string json_datas(const std::vector<cofre::DataBackup>& datas) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  for (const auto& d : datas) {
    e.inicio_objeto();
    texto(e, "carimbo", d.carimbo);
    e.campo_numero("arquivos", d.arquivos);
    e.campo_numero("bytes", d.bytes);
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(s.texto);
}

std::string json_itens(const std::vector<cofre::ItemLista>& itens) {
  SaidaTexto s;
  // Reserves about 96 bytes an item to avoid repeated growth on long listings: 1,000 items reserve
  // 96,000 bytes. It is only an estimate, and longer names still make the text grow.
  s.texto.reserve(itens.size() * 96);
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  for (const auto& i : itens) {
    e.inicio_objeto();
    texto(e, "nome", i.nome);
    texto(e, "rel", i.rel);
    e.campo_booleano("pasta", i.pasta);
    e.campo_numero("tamanho", i.tamanho);
    e.campo_numero("arquivos", i.arquivos);
    e.campo_numero("modificado", i.modificado);
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(s.texto);
}

// `renomeados` is a plain list of texts, so its key is written here, while `falhas` is a list of
// pairs whose key the helper writes.
std::string json_resultado_restauro(const cofre::ResultadoRestauro& r) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  e.campo_numero("restaurados", r.restaurados);
  e.campo_numero("bytes", r.bytes);
  e.campo_numero("iguais", r.iguais);
  e.chave("renomeados");
  textos(e, r.renomeados);
  problemas(e, "falhas", r.falhas);
  e.campo_booleano("cancelado", r.cancelado);
  e.fim_objeto();
  return std::move(s.texto);
}

std::expected<std::string, cofre::ErroIo> json_plano_salvo(const cofre::Plano& plano,
                                                           const std::vector<std::string>& avisos) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  e.chave("plano");
  // A plan that cannot be written ends the call here, so the warnings are lost with it and the
  // caller gets only the error.
  if (auto r = cofre::serializar_plano(plano, e); !r) return std::unexpected(r.error());
  e.chave("avisos");
  textos(e, avisos);
  e.fim_objeto();
  return std::move(s.texto);
}

std::string json_sugestoes(const std::vector<DestinoSugerido>& sugestoes) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_lista();
  for (const auto& x : sugestoes) sugestao(e, x);
  e.fim_lista();
  return std::move(s.texto);
}

// Unknown sizes are null and a folder with no backups gives an empty list, so all four keys are
// present in every answer.
std::string json_info_pasta(const InfoPasta& info) {
  SaidaTexto s;
  Escritor e(s, Forma::Compacta);
  e.inicio_objeto();
  texto(e, "caminho", info.caminho);
  opcional(e, "livre", info.livre);
  opcional(e, "total", info.total);
  e.chave("backups");
  textos(e, info.backups);
  e.fim_objeto();
  return std::move(s.texto);
}

}  // namespace app
