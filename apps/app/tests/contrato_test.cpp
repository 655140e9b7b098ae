// The JSON the page receives, one file per answer and event under
// tests/contrato/. The page's tests check the same files against its own
// description of the protocol, so a field renamed, added or dropped here
// fails on one side or the other. After a deliberate change of a writer, set
// TAVORI_ESCREVER_CONTRATO=1 and run this test once to rewrite the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cofre/arquivo.h"
#include "comandos/escrita.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace app::teste {
namespace {

namespace fs = std::filesystem;

// The values are constants, with no clock, random id or computer name looked up, so the text made
// from them is the same on each run. painel_exemplo() and the "salvar_plano" answer both use this
// plan: changing one value here changes painel.json and salvar_plano.json together.
cofre::Plano plano_exemplo() {
  cofre::Plano p;
  p.id = "plano-1";
  p.nome = "Documentos";
  p.origens = {"/home/ana/Documentos", "/home/ana/Imagens"};
  p.excluir = {"*.tmp"};
  // One labelled disk and one network folder with an empty label, so the files fix how both kinds
  // and both label states are written.
  p.destinos = {{cofre::TipoDestino::Disco, "/media/ana/HD", "HD externo"},
                {cofre::TipoDestino::Rede, "/mnt/nas/backup", ""}};
  p.agenda.valor = cofre::Agenda::Diaria{19, 30};
  p.retencao_dias = 90;
  p.criptografado = true;
  p.teste_automatico = true;
  p.criado = "2026-11-08T10:00:00-03:00";
  return p;
}

// Nothing here is computed: the level, the counters and the busy plan are set by hand and have to
// agree with each other and with plano_exemplo().
cofre::Painel painel_exemplo() {
  cofre::ResumoPlano r;
  r.plano = plano_exemplo();
  r.situacao.nivel = cofre::Nivel::Atencao;
  // Two reasons with different levels: the first matches the plan's own level, the second does
  // not, so the file shows that a reason carries a level of its own.
  r.situacao.motivos = {{cofre::Nivel::Atencao, "destino_ausente", "O destino não está conectado."},
                        {cofre::Nivel::Protegido, "um_destino", "Guarde também em outro lugar."}};
  r.situacao.ultimo_backup = "2026-12-17T22:40:11-03:00";
  // Left empty beside a filled ultimo_backup, so one file shows both a present and an absent date.
  r.situacao.ultimo_teste = std::nullopt;
  r.situacao.arquivos = 1200;
  r.situacao.bytes = 5000000;
  // Same paths, kinds and labels as the destinations of plano_exemplo(), repeated by hand, so edit
  // both together. The first has true and a number, the second false and no number, which covers
  // the absent value.
  r.destinos = {{cofre::TipoDestino::Disco, "/media/ana/HD", "HD externo", true, 412734000000},
                {cofre::TipoDestino::Rede, "/mnt/nas/backup", "", false, std::nullopt}};
  r.pede_senha = true;
  // The run agrees with the summary above: it ends at 22:40:11, the same moment as ultimo_backup,
  // eleven seconds after its start, with the same 1200 files and 5000000 bytes.
  cofre::Execucao x;
  x.tipo = cofre::TipoExecucao::Backup;
  x.destino = "/media/ana/HD";
  x.inicio = "2026-12-17T22:40:00-03:00";
  x.fim = "2026-12-17T22:40:11-03:00";
  x.ok = true;
  x.arquivos = 1200;
  x.bytes = 5000000;
  x.copiados = 3;
  r.ultimas = {x};
  cofre::Painel p;
  p.nivel = cofre::Nivel::Atencao;
  p.planos = {r};
  // Holds the id of the plan in the list, the value plano_exemplo() gives it.
  p.ocupado = "plano-1";
  return p;
}

// Unwraps a writer that can fail. It uses EXPECT because ASSERT needs a function returning void; a
// failure is recorded, an empty text is returned and respostas() goes on to the remaining shapes.
std::string exigir(std::expected<std::string, cofre::ErroIo> r) {
  EXPECT_TRUE(r.has_value());
  return r ? *r : std::string();
}

// Name of the file (without ".json") and the text a writer gives for it.
std::vector<std::pair<std::string, std::string>> respostas() {
  // The first member of each pair becomes a file name, so it has to be unique: two entries with
  // one name would be compared with the same file. Both tests below call this function, so a new
  // entry is at once expected by the comparison and accepted by the folder check.
  std::vector<std::pair<std::string, std::string>> v;
  // ---- events
  v.emplace_back("evento-progresso-lendo",
                 json_progresso("plano-1", 0, {cofre::Andamento::Lendo{120}}));
  // The second argument is 1 here and 0 in the other two progress events, so a writer that ignored
  // it would not match this file.
  v.emplace_back("evento-progresso-copiando",
                 json_progresso("plano-1", 1,
                                {cofre::Andamento::Copiando{2, 6, 1000, 9000,
                                                            "home/ana/Documentos/a.pdf"}}));
  v.emplace_back("evento-progresso-limpando",
                 json_progresso("plano-1", 0, {cofre::Andamento::Limpando{}}));
  v.emplace_back("evento-diario",
                 json_linha_diario({"2026-12-18 00:40:02", cofre::NivelDiario::Aviso, "comparar",
                                    "3 novos arquivos."}));
  v.emplace_back("evento-restauro",
                 json_progresso_restauro({4, 10, "home/ana/Documentos/a.pdf"}));
  v.emplace_back("evento-janela", json_estado_janela(true));
  // ---- answers
  v.emplace_back("sobre", json_sobre({"0.1.1", "NOTEBOOK-ANA", true, "/home/ana/.config/tavori"}));
  v.emplace_back("definir_idioma", json_texto("pt-BR"));
  v.emplace_back("painel", exigir(json_painel(painel_exemplo())));
  // A default-made panel, which fixes the text for an empty plan list and for fields nobody has
  // set.
  v.emplace_back("painel-vazio", exigir(json_painel({})));
  // The numeric fields have seven different values (1200, 5000000, 3, 9000, 1, 2 and 4), so two
  // fields swapped in the writer change the text.
  cofre::ResultadoBackup rb;
  rb.carimbo = "2026-12-18T00-40-00";
  rb.arquivos = 1200;
  rb.bytes = 5000000;
  rb.copiados = 3;
  rb.bytes_copiados = 9000;
  rb.versionados = 1;
  rb.apagados = 2;
  rb.problemas = {{"home/ana/Documentos/b.txt", "Sem permissão."}};
  rb.origens_ausentes = {"/home/ana/Imagens"};
  rb.segundos = 4;
  // Both destinations are not ok, in different ways: the first has no error value but carries the
  // full result, the second carries an error value and no result.
  v.emplace_back("fazer_backup",
                 json_resultados_backup(
                     {{"/media/ana/HD", false, "1 arquivo com problema.", std::nullopt, rb},
                      {"/mnt/nas/backup", false, "O destino não está conectado.",
                       cofre::ErroCofre{cofre::ErroCofre::DestinoAusente{"/mnt/nas/backup"}},
                       std::nullopt}}));
  // t1 holds an outcome and t2 an error, the two sides of the expected value, so one file covers
  // both forms of a test result.
  cofre::ResultadoTeste t1{"/media/ana/HD", cofre::DesfechoTeste{{}, 30, 120000, true}};
  cofre::ResultadoTeste t2{"/mnt/nas/backup",
                           std::unexpected(cofre::ErroCofre{
                               cofre::ErroCofre::DestinoAusente{"/mnt/nas/backup"}})};
  v.emplace_back("testar", json_resultados_teste({t1, t2}));
  v.emplace_back("datas", json_datas({{"2026-12-18T00-40-02", 1200, 5000000},
                                      {"2026-12-18T00-40-51", 1199, 4990000}}));
  // The cast comes before the multiplication on purpose: 1766025600 and 1000000000 both fit in an
  // int, so without it the product would be computed as int and overflow.
  v.emplace_back("listar",
                 json_itens({{"Documentos", "home/ana/Documentos", true, 5000000, 1200,
                              static_cast<__int128>(1766025600) * 1000000000},
                             {"a.pdf", "home/ana/a.pdf", false, 1000, 1,
                              static_cast<__int128>(1766025601) * 1000000000}}));
  v.emplace_back("restaurar",
                 json_resultado_restauro({3, 9000, 1, {"/home/ana/a (restaurado).pdf"},
                                          {{"home/ana/b.txt", "Sem permissão."}}, false}));
  v.emplace_back("salvar_plano",
                 exigir(json_plano_salvo(plano_exemplo(), {"O agendamento falhou."})));
  // This answer and the next share json_sugestoes. Here the kind is absent and both sizes are
  // present; the next one has kinds, and its second entry lacks both sizes.
  v.emplace_back("pastas_sugeridas",
                 json_sugestoes({{"Documentos", "/home/ana/Documentos", std::nullopt,
                                  180500000000, 512000000000}}));
  v.emplace_back("destinos_sugeridos",
                 json_sugestoes({{"HD externo", "/media/ana/HD", cofre::TipoDestino::Disco,
                                  412734000000, 1000000000000},
                                 {"NAS", "/mnt/nas", cofre::TipoDestino::Rede, std::nullopt,
                                  std::nullopt}}));
  v.emplace_back("info_pasta",
                 json_info_pasta({"/media/ana/HD", 412734000000, 1000000000000,
                                  {"NOTEBOOK-ANA · Documentos"}}));
  return v;
}

TEST(Contrato, CadaRespostaEEventoIgualAoArquivoDoContrato) {
  const fs::path pasta = TAVORI_CONTRATO;
  // Only the presence of the variable counts, so an empty value or "0" also turns on rewriting.
  const bool escrever = std::getenv("TAVORI_ESCREVER_CONTRATO") != nullptr;
  // One text of the files comes from the engine's catalogue.
  const std::string antes(nucleo::idioma_atual());
  // Has to come before respostas(), because the writers build their texts during that call.
  nucleo::usar_idioma("pt-BR");
  for (const auto& [nome, texto] : respostas()) {
    const fs::path arquivo = pasta / (nome + ".json");
    if (escrever) {
      // The final newline is not part of the writer's text. It is added here and again in the
      // comparison below, and the two have to stay alike.
      cofre::teste::escrever_arquivo(arquivo, texto + "\n");
      continue;
    }
    auto guardado = cofre::ler_arquivo_inteiro(arquivo.string(), cofre::sistema_real());
    ASSERT_TRUE(guardado.has_value()) << arquivo << " is missing; set TAVORI_ESCREVER_CONTRATO=1";
    EXPECT_EQ(*guardado, texto + "\n")
        << nome << ": the writer changed; if on purpose, rewrite the files with "
        << "TAVORI_ESCREVER_CONTRATO=1 and update ui/src/protocolo.js";
  }
  nucleo::usar_idioma(antes);
}

// Every file in the folder comes from a writer above: a shape dropped here
// must leave the page's tests too.
TEST(Contrato, NenhumArquivoSemEscritor) {
  // Works in the opposite direction to the test above, which notices an entry without a file; this
  // one notices a file without an entry. The ".json" is added so the names compare directly with
  // those in the folder.
  std::vector<std::string> nomes;
  for (const auto& [nome, texto] : respostas()) nomes.push_back(nome + ".json");
  for (const auto& e : fs::directory_iterator(TAVORI_CONTRATO)) {
    if (e.path().extension() != ".json") continue;
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), e.path().filename().string()), nomes.end())
        << e.path();
  }
}

}  // namespace
}  // namespace app::teste
