// Consistency of the nine embedded catalogues with each other and with the
// message ids, variables and pt-BR texts that the rest of the program uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ambiente.h"
#include "frases.h"
#include "ftl.h"
#include "nucleo/idioma.h"

namespace {

using nucleo::ArgumentosFrase;
using nucleo::frase;
using nucleo::usar_idioma;
namespace ftl = nucleo::ftl;

// One row of the reference table. Its position in IDS is the position the message must have in
// each catalogue, and its variable list both fixes which names the text uses and tells argumentos
// which values to pass. The views point at string literals, so they stay valid for the whole run.
struct IdEsperado {
  std::string_view id;
  std::vector<std::string_view> variaveis;  // in byte order
};

// Every id of the catalogue, in catalogue order, with its variables.
const std::vector<IdEsperado> IDS = {
    {"erro-destino-ausente", {"destino"}},
    {"erro-senha-necessaria", {}},
    {"erro-senha-errada", {}},
    {"erro-em-andamento", {}},
    {"erro-destino-inexistente", {}},
    {"erro-sem-backup-em", {"pasta"}},
    {"erro-descricao-danificada", {"erro", "pasta"}},
    {"erro-versao-nova", {}},
    {"erro-lista-danificada", {"erro"}},
    {"erro-data-sumiu", {"data"}},
    {"erro-lista-data-danificada", {"data", "erro"}},
    {"erro-copia-nao-confere", {}},
    {"erro-nada-restaurar", {}},
    {"erro-restaurar-dentro", {}},
    {"erro-guardado-nao-confere", {}},
    {"erro-cifrar", {}},
    {"erro-sal", {}},
    {"erro-cifrado-incompleto", {}},
    {"erro-nao-e-tbk", {}},
    {"erro-cifrado-danificado", {}},
    {"erro-leitura-fim", {}},
    {"prob-nao-leu", {"erro"}},
    {"prob-so-nuvem", {}},
    {"prob-versao-anterior", {"erro"}},
    {"prob-apagado", {"erro"}},
    {"prob-aberto", {}},
    {"prob-sem-permissao", {}},
    {"prob-sem-espaco", {}},
    {"prob-nome-longo-cifrado", {}},
    {"prob-sumiu", {}},
    {"prob-nao-conferiu", {"erro"}},
    {"prob-versao-fora", {}},
    {"prob-nao-achou", {}},
    {"prob-nome-invalido", {}},
    {"prob-nome-caixa", {}},
    {"prob-registro-alheio", {"arquivo"}},
    {"diario-lendo", {"n"}},
    {"diario-origem-sumiu", {"pasta"}},
    {"diario-comparar", {"novos", "sumidos", "tamanho", "vistos"}},
    {"diario-prazo", {"dias", "listas", "versoes"}},
    {"diario-interrompido", {"n"}},
    {"diario-concluido", {"arquivos", "copiados", "tamanho"}},
    {"diario-concluido-problemas", {"n"}},
    {"diario-destino", {"destino"}},
    {"diario-restaurando", {"data", "n"}},
    {"diario-restaurados", {"iguais", "n"}},
    {"diario-restaurados-falhas", {"falhas", "n"}},
    {"diario-teste-vazio", {}},
    {"diario-teste-ok", {"n", "tamanho"}},
    {"diario-teste-falhou", {"n"}},
    {"execucao-interrompido", {}},
    {"execucao-parcial", {"n"}},
    {"restaurado-sufixo", {}},
    {"leia-me-arquivo", {}},
    {"leia-me", {}},
    {"plano-sem-nome", {}},
    {"plano-sem-origem", {}},
    {"plano-sem-destino", {}},
    {"plano-destinos-demais", {}},
    {"plano-prazo-minimo", {}},
    {"plano-prazo-maximo", {}},
    {"plano-horario", {}},
    {"plano-destino-dentro", {"destino"}},
    {"plano-destino-igual", {}},
    {"sit-nunca", {}},
    {"sit-muito-antigo", {"dias"}},
    {"sit-atrasado-dias", {"n"}},
    {"sit-atrasado-horas", {"n"}},
    {"sit-falhou", {"mensagem"}},
    {"sit-parcial", {"n"}},
    {"sit-destino-ausente", {"destino"}},
    {"sit-um-destino", {}},
    {"sit-teste-falhou", {}},
    {"sit-teste-antigo", {}},
    {"sit-sem-teste", {}},
    {"sit-sem-teste-agora", {}},
    {"sit-protegido", {}},
    {"sit-atencao", {}},
    {"sit-desprotegido", {}},
    {"agenda-descricao", {"plano"}},
    {"agenda-recusou", {"erro"}},
    {"agenda-so-windows", {}},
    {"app-config-ler", {"erro"}},
    {"app-config-salvar", {"erro"}},
    {"app-plano-sumiu", {}},
    {"app-crie-senha", {}},
    {"app-destino-sem-cripto", {}},
    {"app-chave-guardar", {"erro"}},
    {"app-agenda-falhou", {"erro"}},
    {"app-nao-cripto", {}},
    {"app-conecte-destino", {}},
    {"app-ocupado", {}},
    {"app-sem-backup-destino", {}},
    {"app-pasta-inexistente", {}},
    {"app-disco", {"letra"}},
    {"app-volume", {"caminho", "rotulo"}},
    {"app-caminho-inexistente", {}},
    {"app-id-repetido", {"plano"}},
    {"pasta-documentos", {}},
    {"pasta-imagens", {}},
    {"pasta-area-de-trabalho", {}},
    {"pasta-videos", {}},
    {"pasta-musicas", {}},
    {"pasta-downloads", {}},
    {"aviso-sem-destino", {"plano"}},
    {"aviso-teste", {"plano"}},
    {"aviso-atencao", {"mensagem", "plano"}},
    {"cli-sobre", {}},
    {"cli-ajuda-fazer", {}},
    {"cli-ajuda-listar", {}},
    {"cli-ajuda-restaurar", {}},
    {"cli-ajuda-testar", {}},
    {"cli-ajuda-idioma", {}},
    {"cli-ajuda-situacao", {}},
    {"cli-ajuda-destino", {}},
    {"cli-ajuda-plano", {}},
    {"cli-ajuda-computador", {}},
    {"cli-ajuda-senha", {}},
    {"cli-ajuda-origens", {}},
    {"cli-ajuda-excluir", {}},
    {"cli-ajuda-dias", {}},
    {"cli-ajuda-json", {}},
    {"cli-ajuda-pasta", {}},
    {"cli-ajuda-data", {}},
    {"cli-ajuda-item", {}},
    {"cli-ajuda-para", {}},
    {"cli-ajuda-substituir", {}},
    {"cli-ajuda-amostra", {}},
    {"cli-feito", {}},
    {"cli-feito-resumo", {}},
    {"cli-pasta-arquivos", {}},
    {"cli-criptografado", {}},
    {"cli-sem-cripto", {}},
    {"cli-linha-data", {}},
    {"cli-outro-nome", {}},
    {"cli-sem-planos", {}},
};

// Variables whose callers pass numbers; every other variable is a text.
const std::set<std::string_view> NUMERICAS = {"n",       "dias",   "vistos",   "novos",
                                              "sumidos", "versoes", "listas",  "arquivos",
                                              "copiados", "iguais", "falhas"};

// The ids whose texts choose a plural form (except in ja and ar).
const std::set<std::string_view> COM_SELECAO = {
    "diario-lendo",        "diario-comparar",           "diario-prazo",
    "diario-interrompido", "diario-concluido",          "diario-concluido-problemas",
    "diario-restaurando",  "diario-restaurados",        "diario-restaurados-falhas",
    "diario-teste-ok",     "diario-teste-falhou",       "execucao-parcial",
    "sit-atrasado-dias",   "sit-atrasado-horas",        "sit-parcial"};

// The callers read only the messages and leave the error list alone:
// NineTextsParseWithUniqueIdsAndCrLfLines is the test that looks at it. An entry skipped for a
// syntax error would also show as a wrong message count in SameIdsSameOrderSameVariables.
ftl::Recurso recurso(std::string_view codigo) {
  return ftl::analisar(nucleo::detalhe::texto_catalogo(codigo));
}

// Walks a parsed value recursively and adds the names it uses to saida, which is not cleared
// first. Names inside every variant count, whichever variant a number would select, so the result
// is the union over all forms. saida drops repeats, while seletores keeps one entry for each
// select, repeats included; pass nullptr when the selects don't matter.
void variaveis(const ftl::Padrao& p, std::set<std::string>& saida,
               std::vector<std::string>* seletores) {
  for (const auto& e : p) {
    if (e.tipo == ftl::Elemento::Tipo::Texto) continue;
    // For a select this is the variable it branches on, so the variable counts as used even if no
    // form shows its number. In "{ $n -> [one] uma *[other] { $n } }" the name n comes from the
    // select and again from the second variant, and saida holds it once.
    saida.insert(e.texto);
    if (e.tipo == ftl::Elemento::Tipo::Selecao) {
      if (seletores) seletores->push_back(e.texto);
      for (const auto& v : e.variantes) variaveis(v.valor, saida, seletores);
    }
  }
}

// Looks for a select directly inside a variant of another select. One level is enough, because a
// deeper nest also has a select at that first level. Text and variable elements carry no variants,
// so the inner loop passes over them.
bool selecao_aninhada(const ftl::Padrao& p) {
  for (const auto& e : p)
    for (const auto& v : e.variantes)
      for (const auto& d : v.valor)
        if (d.tipo == ftl::Elemento::Tipo::Selecao) return true;
  return false;
}

// Works on the embedded bytes as well as on the parse, since analisar takes LF and CR LF alike and
// would hide a catalogue with mixed line endings.
TEST(Catalogo, NineTextsParseWithUniqueIdsAndCrLfLines) {
  for (std::string_view codigo : nucleo::IDIOMAS) {
    const std::string_view texto = nucleo::detalhe::texto_catalogo(codigo);
    ASSERT_FALSE(texto.empty()) << codigo << " is not embedded";
    const auto r = ftl::analisar(texto);
    EXPECT_TRUE(r.erros.empty()) << codigo << ": " << (r.erros.empty() ? "" : r.erros.front());
    std::set<std::string> vistos;
    for (const auto& m : r.mensagens) EXPECT_TRUE(vistos.insert(m.id).second) << codigo << ": " << m.id;
    // Every line ends with CR LF; no bare LF or CR.
    for (std::size_t i = 0; i < texto.size(); ++i) {
      // Each half of a pair looks for the other: an LF looks back for its CR, a CR looks ahead for
      // its LF. The index tests come first so that the first and last bytes don't read outside the
      // text. In "a\r\r\n" the CR at byte 1 fails, because byte 2 is another CR. ASSERT ends the
      // test at the first bad byte, which avoids one failure for every line of a text saved with
      // bare LF.
      if (texto[i] == '\n') {
        ASSERT_TRUE(i > 0 && texto[i - 1] == '\r') << codigo << " bare LF at byte " << i;
      } else if (texto[i] == '\r') {
        ASSERT_TRUE(i + 1 < texto.size() && texto[i + 1] == '\n') << codigo << " bare CR at byte " << i;
      }
    }
    // The scan above says nothing about a last line with no ending at all, so the end of the text
    // is checked on its own.
    EXPECT_TRUE(texto.ends_with("\r\n")) << codigo;
    // This also rules out a byte order mark, whose bytes would stand before the first "#".
    EXPECT_TRUE(texto.starts_with("#")) << codigo << " begins with comment lines";
  }
}

// Compares position by position, so a new message needs its row in IDS at the same place and its
// counterpart in every language. One id out of place shows up as a mismatch at each position it
// shifts.
TEST(Catalogo, SameIdsSameOrderSameVariables) {
  for (std::string_view codigo : nucleo::IDIOMAS) {
    const auto r = recurso(codigo);
    // The loop indexes both lists with i, so unequal lengths must stop the test before it.
    ASSERT_EQ(r.mensagens.size(), IDS.size()) << codigo;
    for (std::size_t i = 0; i < IDS.size(); ++i) {
      const auto& m = r.mensagens[i];
      EXPECT_EQ(m.id, IDS[i].id) << codigo << " position " << i;
      std::set<std::string> usadas;
      // The names are gathered over all variants, so this shows that a variable is used somewhere
      // in the message, not that each plural form shows it. The rendering test below covers the
      // forms picked by its own counts.
      variaveis(m.valor, usadas, nullptr);
      const std::set<std::string> esperadas(IDS[i].variaveis.begin(), IDS[i].variaveis.end());
      EXPECT_EQ(usadas, esperadas) << codigo << ": " << m.id;
    }
  }
}

// Holds the rules for plural selects: which ids have them, on which variables and in what form.
// The selectors of pt-BR are gathered first and serve as the model, so adding or dropping a select
// there means doing the same in the other languages that use selects. pt-BR itself is trivially
// equal to the model and is held by the remaining checks.
TEST(Catalogo, SelectsOnlyWhereAllowedWithOneAndOther) {
  const auto pt = recurso("pt-BR");
  std::map<std::string, std::multiset<std::string>> seletores_pt;
  for (const auto& m : pt.mensagens) {
    std::set<std::string> usadas;
    std::vector<std::string> sel;
    variaveis(m.valor, usadas, &sel);
    // A multiset ignores order but keeps repeats: two selects on one variable and one on another
    // match only a message with the same three, wherever the translation places them.
    seletores_pt[m.id] = {sel.begin(), sel.end()};
  }
  for (std::string_view codigo : nucleo::IDIOMAS) {
    const bool forma_unica = codigo == "ja" || codigo == "ar";
    // Binding the loop's range to a member of the returned temporary keeps the whole Recurso alive
    // until the loop ends, so m stays valid.
    for (const auto& m : recurso(codigo).mensagens) {
      std::set<std::string> usadas;
      std::vector<std::string> sel;
      variaveis(m.valor, usadas, &sel);
      // In ja and ar a select is refused even for the ids in COM_SELECAO; in the other languages
      // it is refused outside that set. The continue leaves the checks below to messages that must
      // have a select.
      if (forma_unica || !COM_SELECAO.contains(m.id)) {
        EXPECT_TRUE(sel.empty()) << codigo << ": " << m.id << " must have no select";
        continue;
      }
      EXPECT_FALSE(sel.empty()) << codigo << ": " << m.id << " must choose a plural form";
      EXPECT_EQ(std::multiset<std::string>(sel.begin(), sel.end()), seletores_pt[m.id])
          << codigo << ": " << m.id;
      // The loop below looks only at top-level elements, so a select inside a variant would escape
      // its checks on keys and default. That is why nesting is refused here.
      EXPECT_FALSE(selecao_aninhada(m.valor)) << codigo << ": " << m.id;
      for (const auto& e : m.valor) {
        if (e.tipo != ftl::Elemento::Tipo::Selecao) continue;
        EXPECT_TRUE(NUMERICAS.contains(e.texto)) << codigo << ": " << m.id;
        // ASSERT, because the lines below index variants 0 and 1.
        ASSERT_EQ(e.variantes.size(), 2u) << codigo << ": " << m.id;
        EXPECT_FALSE(e.variantes[0].numerica);
        EXPECT_EQ(e.variantes[0].chave, "one") << codigo << ": " << m.id;
        EXPECT_FALSE(e.variantes[1].numerica);
        EXPECT_EQ(e.variantes[1].chave, "other") << codigo << ": " << m.id;
        // Index 1 is the "other" form, so a select whose argument is missing, which takes the
        // default variant, reads as the general form and not as the singular.
        EXPECT_EQ(e.padrao, 1u) << codigo << ": " << m.id;
      }
    }
  }
}

// Arguments for an id: numbers for count variables (each a distinct value),
// marked texts for the others.
ArgumentosFrase argumentos(const IdEsperado& id, double base) {
  ArgumentosFrase args;
  // n moves on only for count variables, in the order of the row, so each count has its own
  // number, and a text that shows one count twice and leaves out another is caught. For
  // diario-comparar with base 37: novos is 37, sumidos 38 and vistos 39, while tamanho gets the
  // text "<tamanho>".
  double n = base;
  for (std::string_view v : id.variaveis) {
    if (NUMERICAS.contains(v)) {
      args.emplace(std::string(v), n);
      n += 1;
    } else {
      // The angle brackets tell an inserted value from ordinary wording: "destino" already stands
      // in the pt-BR sentence of erro-destino-ausente, so finding the bare word there would prove
      // nothing.
      args.emplace(std::string(v), "<" + std::string(v) + ">");
    }
  }
  return args;
}

// Goes through frase and the current language instead of reading the parsed catalogue, so the
// lookup of the id and the formatting are tested together. Only the forms chosen for counts from
// 37 up are seen; the singular forms of pt-BR are left to the reference texts below.
TEST(Catalogo, EveryIdRendersWithItsArgumentsInEveryLanguage) {
  // The current language is shared by the whole process. The guard puts the old one back on every
  // way out of the test, so the tests that follow don't depend on where this loop stopped.
  IdiomaTemporario guarda;
  for (std::string_view codigo : nucleo::IDIOMAS) {
    usar_idioma(codigo);
    for (const auto& id : IDS) {
      const ArgumentosFrase args = argumentos(id, 37);
      const std::string r = frase(id.id, args);
      EXPECT_NE(r, id.id) << codigo;
      EXPECT_FALSE(r.empty()) << codigo << ": " << id.id;
      // A missing argument shows as "{$name}", so this finds a variable that argumentos didn't
      // supply. The next check finds placeable syntax that came through as plain text.
      EXPECT_EQ(r.find("{$"), std::string::npos) << codigo << ": " << r;
      EXPECT_EQ(r.find("{ $"), std::string::npos) << codigo << ": " << r;
      for (const auto& [nome, valor] : args) {
        // Turns either kind of argument into the text to look for. The cast to int matters:
        // std::to_string of the double 37 gives "37.000000", while the message shows "37".
        const std::string texto = std::holds_alternative<std::string>(valor)
                                      ? std::get<std::string>(valor)
                                      : std::to_string(static_cast<int>(std::get<double>(valor)));
        EXPECT_NE(r.find(texto), std::string::npos) << codigo << ": " << id.id << " lacks $" << nome << ": " << r;
      }
    }
  }
}

// In ja and ar a count changes only the number, never the words.
TEST(Catalogo, SingleFormLanguagesKeepTheWordsForZeroOneTwo) {
  IdiomaTemporario guarda;
  for (std::string_view codigo : {"ja", "ar"}) {
    usar_idioma(codigo);
    for (const auto& id : IDS) {
      // A message without a count has nothing to vary here and is skipped; one number variable is
      // enough for it to be tested.
      if (std::none_of(id.variaveis.begin(), id.variaveis.end(),
                       [](std::string_view v) { return NUMERICAS.contains(v); }))
        continue;
      std::vector<std::string> formas;
      for (int k = 0; k <= 2; ++k) {
        // Every count in the message takes the same k, so one replacement below covers them all,
        // and every text is "T", which holds no digit that the replacement could touch.
        ArgumentosFrase args;
        for (std::string_view v : id.variaveis) {
          if (NUMERICAS.contains(v)) {
            args.emplace(std::string(v), static_cast<double>(k));
          } else {
            args.emplace(std::string(v), std::string("T"));
          }
        }
        std::string r = frase(id.id, args);
        // Turns the count into a mark so that the words can be compared: "0 T", "1 T" and "2 T"
        // all become "# T". It replaces each character equal to the digit, so a fixed 0, 1 or 2 in
        // the wording of a tested message would be marked in one form only and make the forms
        // differ. Replacing a single character works because k stays below 10.
        std::replace(r.begin(), r.end(), static_cast<char>('0' + k), '#');
        formas.push_back(r);
      }
      EXPECT_EQ(formas[0], formas[1]) << codigo << ": " << id.id;
      EXPECT_EQ(formas[1], formas[2]) << codigo << ": " << id.id;
    }
  }
}

// A reference text with its placeables still in it, written as in a catalogue; esperado fills them
// in. For a message with no plural form, um and outro are the same text. A change of wording in
// the pt-BR catalogue has to be made in this table too.
struct TextoPtBr {
  std::string_view id;
  std::string_view um;     // all counts 1 ([one] variants)
  std::string_view outro;  // all counts 5 (default variants)
};

// The pt-BR texts of every rendered message except leia-me.
const std::vector<TextoPtBr> TEXTOS_PT_BR = {
    {"erro-destino-ausente", "O destino { $destino } não está conectado ou não existe.", "O destino { $destino } não está conectado ou não existe."},
    {"erro-senha-necessaria", "Este backup é criptografado. Informe a senha.", "Este backup é criptografado. Informe a senha."},
    {"erro-senha-errada", "A senha não abre este backup.", "A senha não abre este backup."},
    {"erro-em-andamento", "Já há um backup deste plano em andamento.", "Já há um backup deste plano em andamento."},
    {"erro-destino-inexistente", "Destino inexistente.", "Destino inexistente."},
    {"erro-sem-backup-em", "Não há um backup do Tavori Backup em { $pasta }.", "Não há um backup do Tavori Backup em { $pasta }."},
    {"erro-descricao-danificada", "A descrição do backup em { $pasta } está danificada: { $erro }", "A descrição do backup em { $pasta } está danificada: { $erro }"},
    {"erro-versao-nova", "Este backup foi feito por uma versão mais nova do Tavori Backup. Atualize o app.", "Este backup foi feito por uma versão mais nova do Tavori Backup. Atualize o app."},
    {"erro-lista-danificada", "A lista do backup está danificada: { $erro }", "A lista do backup está danificada: { $erro }"},
    {"erro-data-sumiu", "O backup de { $data } não existe mais.", "O backup de { $data } não existe mais."},
    {"erro-lista-data-danificada", "A lista do backup de { $data } está danificada: { $erro }", "A lista do backup de { $data } está danificada: { $erro }"},
    {"erro-copia-nao-confere", "a cópia gravada não confere com o original (SHA-256 diferente)", "a cópia gravada não confere com o original (SHA-256 diferente)"},
    {"erro-nada-restaurar", "Nada para restaurar com essa escolha.", "Nada para restaurar com essa escolha."},
    {"erro-restaurar-dentro", "Escolha uma pasta fora do backup para restaurar.", "Escolha uma pasta fora do backup para restaurar."},
    {"erro-guardado-nao-confere", "o arquivo guardado não confere com o original (SHA-256 diferente); ele pode ter sido danificado no destino", "o arquivo guardado não confere com o original (SHA-256 diferente); ele pode ter sido danificado no destino"},
    {"erro-cifrar", "falha ao cifrar", "falha ao cifrar"},
    {"erro-sal", "sal inválido", "sal inválido"},
    {"erro-cifrado-incompleto", "arquivo cifrado incompleto", "arquivo cifrado incompleto"},
    {"erro-nao-e-tbk", "não é um arquivo do Tavori Backup", "não é um arquivo do Tavori Backup"},
    {"erro-cifrado-danificado", "arquivo cifrado danificado ou senha errada", "arquivo cifrado danificado ou senha errada"},
    {"erro-leitura-fim", "leitura depois do fim", "leitura depois do fim"},
    {"prob-nao-leu", "não deu para ler: { $erro }", "não deu para ler: { $erro }"},
    {"prob-so-nuvem", "está só na nuvem (não baixado neste computador)", "está só na nuvem (não baixado neste computador)"},
    {"prob-versao-anterior", "não deu para guardar a versão anterior: { $erro }", "não deu para guardar a versão anterior: { $erro }"},
    {"prob-apagado", "não deu para guardar o arquivo apagado: { $erro }", "não deu para guardar o arquivo apagado: { $erro }"},
    {"prob-aberto", "está aberto em outro programa e não pôde ser lido (feche o programa e rode de novo)", "está aberto em outro programa e não pôde ser lido (feche o programa e rode de novo)"},
    {"prob-sem-permissao", "sem permissão para ler", "sem permissão para ler"},
    {"prob-sem-espaco", "o destino ficou sem espaço", "o destino ficou sem espaço"},
    {"prob-nome-longo-cifrado", "o nome deste arquivo é longo demais para ser guardado criptografado (dê a ele um nome mais curto)", "o nome deste arquivo é longo demais para ser guardado criptografado (dê a ele um nome mais curto)"},
    {"prob-sumiu", "foi apagado ou movido durante o backup", "foi apagado ou movido durante o backup"},
    {"prob-nao-conferiu", "a cópia não conferiu: { $erro }", "a cópia não conferiu: { $erro }"},
    {"prob-versao-fora", "esta versão não está mais no backup (passou do prazo ou foi apagada do destino)", "esta versão não está mais no backup (passou do prazo ou foi apagada do destino)"},
    {"prob-nao-achou", "o arquivo não foi encontrado no destino", "o arquivo não foi encontrado no destino"},
    {"prob-nome-invalido", "o nome deste arquivo não é um texto válido e ele não pode ser guardado (renomeie o arquivo)", "o nome deste arquivo não é um texto válido e ele não pode ser guardado (renomeie o arquivo)"},
    {"prob-nome-caixa", "outro arquivo com o mesmo nome, só com maiúsculas e minúsculas diferentes, já ocupa este lugar no destino, que não diferencia maiúsculas de minúsculas", "outro arquivo com o mesmo nome, só com maiúsculas e minúsculas diferentes, já ocupa este lugar no destino, que não diferencia maiúsculas de minúsculas"},
    {"prob-registro-alheio", "o registro de alterações não pertencia ao estado.json deste backup e não foi aplicado; ele foi guardado à parte como { $arquivo }", "o registro de alterações não pertencia ao estado.json deste backup e não foi aplicado; ele foi guardado à parte como { $arquivo }"},
    {"diario-lendo", "Lendo { $n } pasta escolhida.", "Lendo { $n } pastas escolhidas."},
    {"diario-origem-sumiu", "A pasta { $pasta } não foi encontrada. O que já estava guardado dela continua no backup.", "A pasta { $pasta } não foi encontrada. O que já estava guardado dela continua no backup."},
    {"diario-comparar", "{ $vistos } arquivo encontrado; { $novos } novo ou alterado ({ $tamanho }); { $sumidos } apagado desde o último backup.", "{ $vistos } arquivos encontrados; { $novos } novos ou alterados ({ $tamanho }); { $sumidos } apagados desde o último backup."},
    {"diario-prazo", "Prazo de { $dias } dia: { $versoes } pasta(s) de versões antigas e { $listas } lista(s) removidas.", "Prazo de { $dias } dias: { $versoes } pasta(s) de versões antigas e { $listas } lista(s) removidas."},
    {"diario-interrompido", "Backup interrompido a pedido. { $n } arquivo copiado até aqui fica guardado.", "Backup interrompido a pedido. { $n } arquivos copiados até aqui ficam guardados."},
    {"diario-concluido", "Backup concluído: { $arquivos } arquivo protegido, { $copiados } copiado agora ({ $tamanho }).", "Backup concluído: { $arquivos } arquivos protegidos, { $copiados } copiados agora ({ $tamanho })."},
    {"diario-concluido-problemas", "Backup concluído com { $n } arquivo que não pôde ser copiado. Veja a lista.", "Backup concluído com { $n } arquivos que não puderam ser copiados. Veja a lista."},
    {"diario-destino", "Destino: { $destino }", "Destino: { $destino }"},
    {"diario-restaurando", "Restaurando { $n } arquivo do backup de { $data }.", "Restaurando { $n } arquivos do backup de { $data }."},
    {"diario-restaurados", "{ $n } arquivo restaurado e conferido; { $iguais } já estava igual.", "{ $n } arquivos restaurados e conferidos; { $iguais } já estavam iguais."},
    {"diario-restaurados-falhas", "{ $n } arquivo restaurado; { $falhas } não pôde ser restaurado.", "{ $n } arquivos restaurados; { $falhas } não puderam ser restaurados."},
    {"diario-teste-vazio", "O backup ainda está vazio; não há o que testar.", "O backup ainda está vazio; não há o que testar."},
    {"diario-teste-ok", "Teste de restauração aprovado: { $n } arquivo ({ $tamanho }) restaurado e conferido.", "Teste de restauração aprovado: { $n } arquivos ({ $tamanho }) restaurados e conferidos."},
    {"diario-teste-falhou", "Teste de restauração com { $n } problema. Faça um backup completo novo neste destino.", "Teste de restauração com { $n } problemas. Faça um backup completo novo neste destino."},
    {"execucao-interrompido", "Interrompido a pedido.", "Interrompido a pedido."},
    {"execucao-parcial", "{ $n } arquivo não pôde ser copiado.", "{ $n } arquivos não puderam ser copiados."},
    {"restaurado-sufixo", "restaurado", "restaurado"},
    {"leia-me-arquivo", "LEIA-ME.txt", "LEIA-ME.txt"},
    {"plano-sem-nome", "Dê um nome ao plano.", "Dê um nome ao plano."},
    {"plano-sem-origem", "Escolha ao menos uma pasta para proteger.", "Escolha ao menos uma pasta para proteger."},
    {"plano-sem-destino", "Escolha ao menos um destino.", "Escolha ao menos um destino."},
    {"plano-destinos-demais", "Escolha no máximo 8 destinos.", "Escolha no máximo 8 destinos."},
    {"plano-prazo-minimo", "Guarde as versões por pelo menos 1 dia.", "Guarde as versões por pelo menos 1 dia."},
    {"plano-prazo-maximo", "Guarde as versões por no máximo 3650 dias.", "Guarde as versões por no máximo 3650 dias."},
    {"plano-horario", "Horário inválido.", "Horário inválido."},
    {"plano-destino-dentro", "O destino { $destino } fica dentro de uma pasta protegida. Escolha outro lugar.", "O destino { $destino } fica dentro de uma pasta protegida. Escolha outro lugar."},
    {"plano-destino-igual", "O destino não pode ser a mesma pasta que está sendo protegida.", "O destino não pode ser a mesma pasta que está sendo protegida."},
    {"sit-nunca", "Ainda não há nenhum backup completo deste plano.", "Ainda não há nenhum backup completo deste plano."},
    {"sit-muito-antigo", "O último backup foi há { $dias } dias.", "O último backup foi há { $dias } dias."},
    {"sit-atrasado-dias", "O último backup foi há { $n } dia — mais tempo do que o combinado.", "O último backup foi há { $n } dias — mais tempo do que o combinado."},
    {"sit-atrasado-horas", "O último backup foi há { $n } hora — mais tempo do que o combinado.", "O último backup foi há { $n } horas — mais tempo do que o combinado."},
    {"sit-falhou", "O último backup não terminou: { $mensagem }", "O último backup não terminou: { $mensagem }"},
    {"sit-parcial", "No último backup, { $n } arquivo não pôde ser copiado.", "No último backup, { $n } arquivos não puderam ser copiados."},
    {"sit-destino-ausente", "O destino { $destino } não está conectado.", "O destino { $destino } não está conectado."},
    {"sit-um-destino", "Há só um destino. Uma segunda cópia em outro lugar protege contra roubo, incêndio e ransomware.", "Há só um destino. Uma segunda cópia em outro lugar protege contra roubo, incêndio e ransomware."},
    {"sit-teste-falhou", "O último teste de restauração encontrou problemas.", "O último teste de restauração encontrou problemas."},
    {"sit-teste-antigo", "Faz mais de um mês que a restauração não é testada.", "Faz mais de um mês que a restauração não é testada."},
    {"sit-sem-teste", "A restauração ainda não foi testada.", "A restauração ainda não foi testada."},
    {"agenda-descricao", "Backup automático do plano \"{ $plano }\" (Tavori Backup).", "Backup automático do plano \"{ $plano }\" (Tavori Backup)."},
    {"agenda-recusou", "o Agendador de Tarefas recusou: { $erro }", "o Agendador de Tarefas recusou: { $erro }"},
    {"app-config-ler", "Não consegui ler as configurações: { $erro }", "Não consegui ler as configurações: { $erro }"},
    {"app-config-salvar", "Não consegui salvar as configurações: { $erro }", "Não consegui salvar as configurações: { $erro }"},
    {"app-plano-sumiu", "Este plano não existe mais.", "Este plano não existe mais."},
    {"app-crie-senha", "Crie a senha do backup criptografado.", "Crie a senha do backup criptografado."},
    {"app-destino-sem-cripto", "O backup que já existe neste destino não é criptografado. Escolha outro destino.", "O backup que já existe neste destino não é criptografado. Escolha outro destino."},
    {"app-chave-guardar", "Não consegui guardar a chave neste computador: { $erro }", "Não consegui guardar a chave neste computador: { $erro }"},
    {"app-agenda-falhou", "O plano foi salvo, mas o agendamento automático falhou: { $erro }", "O plano foi salvo, mas o agendamento automático falhou: { $erro }"},
    {"app-nao-cripto", "Este backup não é criptografado.", "Este backup não é criptografado."},
    {"app-conecte-destino", "Conecte um destino com o backup para conferir a senha.", "Conecte um destino com o backup para conferir a senha."},
    {"app-ocupado", "Espere terminar o que está em andamento.", "Espere terminar o que está em andamento."},
    {"app-sem-backup-destino", "Ainda não há backup deste plano neste destino.", "Ainda não há backup deste plano neste destino."},
    {"app-pasta-inexistente", "Escolha uma pasta que exista.", "Escolha uma pasta que exista."},
    {"app-disco", "Disco { $letra }:", "Disco { $letra }:"},
    {"app-volume", "{ $rotulo } ({ $caminho })", "{ $rotulo } ({ $caminho })"},
    {"app-caminho-inexistente", "Este arquivo ou pasta não existe.", "Este arquivo ou pasta não existe."},
    {"app-id-repetido",
     "O identificador deste plano daria a mesma pasta de backup que o plano \"{ $plano }\". Escolha outro identificador.",
     "O identificador deste plano daria a mesma pasta de backup que o plano \"{ $plano }\". Escolha outro identificador."},
    {"pasta-documentos", "Documentos", "Documentos"},
    {"pasta-imagens", "Imagens", "Imagens"},
    {"pasta-area-de-trabalho", "Área de Trabalho", "Área de Trabalho"},
    {"pasta-videos", "Vídeos", "Vídeos"},
    {"pasta-musicas", "Músicas", "Músicas"},
    {"pasta-downloads", "Downloads", "Downloads"},
    {"aviso-sem-destino", "O backup de \"{ $plano }\" não rodou: nenhum destino está conectado.", "O backup de \"{ $plano }\" não rodou: nenhum destino está conectado."},
    {"aviso-teste", "O teste de restauração de \"{ $plano }\" encontrou problemas. Abra o app para ver.", "O teste de restauração de \"{ $plano }\" encontrou problemas. Abra o app para ver."},
    {"aviso-atencao", "O backup de \"{ $plano }\" precisa de atenção: { $mensagem }", "O backup de \"{ $plano }\" precisa de atenção: { $mensagem }"},
};

// "{ $x }" becomes the count for a number variable and "{$x}" for a missing text.
std::string esperado(std::string_view modelo, const std::string& numero) {
  std::string s(modelo);
  // Searches from the start on each round and ends because neither replacement contains "{ $": the
  // form for a missing text has no space after the brace. With a space there, the same marker
  // would be found again without end.
  for (std::size_t p; (p = s.find("{ $")) != std::string::npos;) {
    const std::size_t fim = s.find(" }", p);
    // In "{ $n } dia" the marker starts at p = 0 and " }" at fim = 4, so the name is the one
    // character at offset 3, and the six characters from 0 are replaced: with numero "1" the
    // result is "1 dia". Each marker in a model needs its closing " }" for this to work.
    const std::string nome = s.substr(p + 3, fim - p - 3);
    s.replace(p, fim + 2 - p, NUMERICAS.contains(nome) ? numero : "{$" + nome + "}");
  }
  return s;
}

// Passes the counts but no text arguments. frase then shows "{$name}" in their place, which is
// also what esperado writes, so wording and the place of each variable are checked without made-up
// values. A message with several counts gets the same number for all of them.
TEST(Catalogo, PtBrTextsAreTheReferenceTexts) {
  IdiomaTemporario guarda;
  usar_idioma("pt-BR");
  for (const auto& t : TEXTOS_PT_BR) {
    const auto it = std::find_if(IDS.begin(), IDS.end(), [&](const auto& i) { return i.id == t.id; });
    ASSERT_NE(it, IDS.end()) << t.id;
    // The count 1 must give the singular text and 5 the plural one. A message without a count runs
    // twice and must give the same text both times.
    for (const auto& [valor, modelo] : {std::pair{1.0, t.um}, std::pair{5.0, t.outro}}) {
      ArgumentosFrase args;
      for (std::string_view v : it->variaveis)
        if (NUMERICAS.contains(v)) args.emplace(std::string(v), valor);
      EXPECT_EQ(frase(t.id, args), esperado(modelo, valor == 1.0 ? "1" : "5"));
    }
  }
}

// Gives the three counts different values, which the table test above doesn't do, so a form chosen
// by the wrong variable can show.
TEST(Catalogo, PtBrDiarioComparar) {
  IdiomaTemporario guarda;
  usar_idioma("pt-BR");
  // vistos = 1 gives "arquivo encontrado"; novos = 0 takes the singular "novo ou alterado", as 0
  // goes with 1 in the pt-BR plural rule; sumidos = 2 gives "apagados". If the last select
  // branched on vistos, it would read "apagado" and fail.
  EXPECT_EQ(frase("diario-comparar", {{"vistos", 1.0}, {"novos", 0.0}, {"sumidos", 2.0},
                                      {"tamanho", std::string("0 B")}}),
            "1 arquivo encontrado; 0 novo ou alterado (0 B); 2 apagados desde o último backup.");
}

// Splits at LF and keeps empty lines. The piece after the last LF is pushed too, so "a\nb" gives
// two lines, "a\n" gives "a" and an empty line, and an empty text gives one empty line.
std::vector<std::string> linhas(const std::string& s) {
  std::vector<std::string> v;
  std::size_t ini = 0;
  for (;;) {
    const std::size_t nl = s.find('\n', ini);
    // When no LF is left, nl is npos and nl - ini is a count larger than what remains; substr cuts
    // it at the end of the text.
    v.push_back(s.substr(ini, nl - ini));
    if (nl == std::string::npos) return v;
    ini = nl + 1;
  }
}

TEST(Catalogo, PtBrLeiaMeHasElevenLines) {
  IdiomaTemporario guarda;
  usar_idioma("pt-BR");
  const std::string r = frase("leia-me");
  // A final LF would give linhas an empty last element and change the line count.
  EXPECT_FALSE(r.ends_with("\n"));
  // The catalogues are stored with CR LF, so a CR here would mean that a line ending of the source
  // had leaked into the multi-line value.
  EXPECT_EQ(r.find('\r'), std::string::npos);
  const auto l = linhas(r);
  ASSERT_EQ(l.size(), 11u) << r;
  // Only the start and the end of the first line are fixed; what stands between the parentheses is
  // left open.
  EXPECT_TRUE(l[0].starts_with("Backup feito pelo Tavori Backup (")) << l[0];
  EXPECT_TRUE(l[0].ends_with(")")) << l[0];
  const std::vector<std::string> resto = {
      "",
      "Não altere, mova nem apague arquivos dentro desta pasta: o app usa as listas para",
      "saber o que já foi copiado e para voltar a qualquer data guardada.",
      "",
      "- atual/    a versão mais recente de cada arquivo, nas mesmas pastas do computador",
      "- versoes/  versões anteriores e arquivos apagados, pela data em que foram substituídos",
      "- indices/  a lista de cada backup, para restaurar como estava numa data",
      "",
      "Se o backup não for criptografado, os arquivos de atual/ e versoes/ abrem normalmente,",
      "mesmo sem o app. Se for criptografado (arquivos .tbk), só o Tavori Backup com a senha abre.",
  };
  // The ten lines after the first are compared as one list, so blank lines and the places where
  // lines break count as much as the words.
  EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()), resto);
}

// Checks what must hold whatever the language says: a heading line, a blank line, the list of
// three folders between blank lines, and a closing paragraph. The list is found by its first
// entry, and the lines around it are then read by their distance from that entry.
TEST(Catalogo, EveryLeiaMeKeepsTheShape) {
  IdiomaTemporario guarda;
  for (std::string_view codigo : nucleo::IDIOMAS) {
    usar_idioma(codigo);
    const std::string r = frase("leia-me");
    EXPECT_FALSE(r.ends_with("\n")) << codigo;
    EXPECT_EQ(r.find('\r'), std::string::npos) << codigo;
    const auto l = linhas(r);
    // Nine is the smallest text with this shape: the heading, a blank, one line of explanation, a
    // blank, three folders, a blank and one closing line.
    ASSERT_GE(l.size(), 9u) << codigo;
    EXPECT_NE(l[0].find("Tavori Backup"), std::string::npos) << codigo << ": " << l[0];
    EXPECT_NE(l[0].find("(http"), std::string::npos) << codigo << ": " << l[0];
    EXPECT_TRUE(l[1].empty()) << codigo;
    // The folder names stay untranslated and the padding is part of the match: each of the three
    // prefixes is 12 characters long, so the descriptions start in the same column.
    const auto atual = std::find_if(l.begin(), l.end(),
                                    [](const std::string& x) { return x.starts_with("- atual/    "); });
    ASSERT_NE(atual, l.end()) << codigo;
    ASSERT_LE(atual + 3, l.end()) << codigo;
    EXPECT_TRUE(atual[1].starts_with("- versoes/  ")) << codigo;
    EXPECT_TRUE(atual[2].starts_with("- indices/  ")) << codigo;
    // The check above still allows the list to end the text; here one more line must exist, since
    // atual[3] is read next.
    ASSERT_LT(atual + 3, l.end()) << codigo;
    EXPECT_TRUE(atual[3].empty()) << codigo;
    EXPECT_TRUE(atual[-1].empty()) << codigo;
    std::string ultimo_paragrafo;
    // Joins the lines from the blank one on, which itself adds nothing. Translations may wrap the
    // closing paragraph at different words, so the suffix is looked for in the whole of it and not
    // on a fixed line.
    for (auto it = atual + 3; it != l.end(); ++it) ultimo_paragrafo += *it;
    EXPECT_NE(ultimo_paragrafo.find(".tbk"), std::string::npos) << codigo;
  }
}

}  // namespace
