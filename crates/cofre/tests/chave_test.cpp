/*
 * Pins down how a path becomes a slash-separated key without a leading slash, and how such a key
 * is joined back under a base folder. The tables fix exact strings, while the other tests check
 * properties: a folder's key prefixes its files' keys, and a joined key stays inside the base. The
 * round trip feeds chave_relativa into juntar_relativo, where base "/" restores the dropped slash.
 */
#include "util/chave.h"

#include <gtest/gtest.h>

#include <string>

namespace cofre {
namespace {

// A ".." removes the part before it and does nothing at the root: in "/a/../../x" the first drops
// "a", the second finds nothing left, and the key is "x".
TEST(ChaveRelativa, Tabela) {
  struct Caso {
    std::string caminho, chave;
  };
  const Caso casos[] = {
      {"/home/ana/a.txt", "home/ana/a.txt"},
      {"/home/Ana/Fotos/Praia.JPG", "home/Ana/Fotos/Praia.JPG"},
      {"/", ""},
      {"", ""},
      {".", ""},
      {"/home/./ana/../b.txt", "home/b.txt"},
      {"/../x", "x"},
      {"/a/../../x", "x"},
      {"docs/x.txt", "docs/x.txt"},
      {"/home/ana/", "home/ana"},
      {"//srv//dados", "srv/dados"},
      {"/dados/C:\\x", "dados/C:\\x"},
      {"/dados/ção ü.txt", "dados/ção ü.txt"},
      // Bytes that are not UTF-8: one U+FFFD per maximal invalid sequence.
      {"/a/\xff\xfe.txt", "a/\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
      {"/a/x\xE2\x82", "a/x\xEF\xBF\xBD"},
      {"/a/\xED\xA0\x80", "a/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
  };
  for (const auto& c : casos) EXPECT_EQ(chave_relativa(c.caminho), c.chave) << c.caminho;
}

TEST(ChaveRelativa, PastaDeOrigemEPrefixoDosArquivos) {
  const std::string pasta = chave_relativa("/home/ana");
  const std::string arquivo = chave_relativa("/home/ana/docs/x.txt");
  EXPECT_EQ(arquivo.rfind(pasta + "/", 0), 0u);
}

// Here ".." is dropped without removing the part before it, so "C/../x" gives "C/x". A part
// holding a NUL byte is dropped whole.
TEST(JuntarRelativo, Tabela) {
  const std::filesystem::path base = "/r/atual";
  struct Caso {
    std::string chave, caminho;
  };
  const Caso casos[] = {
      {"C/Dados/a.txt", "/r/atual/C/Dados/a.txt"},
      {"home/ana/a.txt", "/r/atual/home/ana/a.txt"},
      {"C/../x", "/r/atual/C/x"},
      {"C//x", "/r/atual/C/x"},
      {"/C/x/", "/r/atual/C/x"},
      {"./a", "/r/atual/a"},
      {"C/dir/..", "/r/atual/C/dir"},
      {"", "/r/atual"},
      {"..", "/r/atual"},
      // ":" and "\" are plain name characters on Linux and are kept.
      {"C:/x", "/r/atual/C:/x"},
      {"a\\b/c", "/r/atual/a\\b/c"},
      {std::string("a/\0b/c", 6), "/r/atual/a/c"},
      {"UNC/nas/Fotos/a.jpg", "/r/atual/UNC/nas/Fotos/a.jpg"},
  };
  for (const auto& c : casos) EXPECT_EQ(juntar_relativo(base, c.chave).string(), c.caminho) << c.chave;
}

TEST(JuntarRelativo, NuncaSaiDaBase) {
  const std::filesystem::path base = "/r/atual";
  for (const char* chave : {"../../etc/passwd", "/etc/passwd", "a/../../..", "../.."}) {
    // Normalising first folds any ".." left in the result; unfolded, "/r/atual/../../etc" would
    // still pass the prefix check.
    auto p = juntar_relativo(base, chave).lexically_normal().string();
    EXPECT_EQ(p.rfind("/r/atual", 0), 0u) << chave;
  }
}

TEST(JuntarRelativo, IdaEVolta) {
  for (const char* caminho : {"/home/ana/a.txt", "/dados/x y/ção.txt", "/a/b:c/d\\e"}) {
    EXPECT_EQ(juntar_relativo("/", chave_relativa(caminho)).string(), caminho);
  }
}

}  // namespace
}  // namespace cofre
