/*
 * Checks the encrypted container from both ends: EscritorCifrado writes it and the reader given by
 * abrir_guardado gets the content back. The helper cifrar makes a file, ler_tudo reads it and
 * keeps both the text handed out and the error, and two helpers built directly on EVP open and
 * seal containers on their own, so a mistake shared by writer and reader still shows. The damage
 * tests alter a good container and check how much text came out before the failure. Without a key
 * the same functions read a plain file, and the closing tests cover that, special files and system
 * failures.
 */
#include "formatos/container.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "backup_util.h"
#include "nucleo/idioma.h"
#include "teste_util.h"

namespace cofre {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t MIB = 1048576;

Chave chave_teste(std::uint8_t semente) {
  Chave c{};
  // The first byte is the seed itself, so different seeds give different keys; seed 4 starts 4,
  // 17, 30. The sum wraps at 256.
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(semente + i * 13);
  return c;
}

Bytes conteudo(std::size_t n, unsigned semente = 1) {
  Bytes b(n);
  // The standard fixes the output of mt19937 for a given seed, so each run gets the same bytes.
  std::mt19937 g(semente);
  for (auto& x : b) x = static_cast<std::uint8_t>(g());
  return b;
}

using PastaTemp = teste::PastaTemporaria;

Bytes ler_arquivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void gravar_arquivo(const fs::path& p, const Bytes& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Writes `dados` through the writer in pieces of `pedaco` bytes (0: one piece).
Bytes cifrar(const Bytes& dados, const Chave& chave, const fs::path& p, std::size_t pedaco = 0) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  auto w = EscritorCifrado::novo(fd, chave, cofre::sistema_real());
  EXPECT_TRUE(w);
  std::span<const std::uint8_t> resto(dados);
  // With 0 left as the size, the loop below would take empty pieces and never end.
  if (pedaco == 0) pedaco = std::max<std::size_t>(resto.size(), 1);
  while (!resto.empty()) {
    auto n = std::min(pedaco, resto.size());
    auto r = w->escrever(resto.first(n));
    EXPECT_TRUE(r);
    // The writer takes each piece whole; there are no short counts to handle.
    EXPECT_EQ(*r, n);
    resto = resto.subspan(n);
  }
  // Needed even when nothing was written: this is where an empty content gets its one empty block.
  // The descriptor stays the caller's and is closed after it.
  EXPECT_TRUE(w->terminar());
  ::close(fd);
  return ler_arquivo(p);
}

// An independent reading of the format, straight from its description, with
// EVP: "TBK1", 7-byte prefix, blocks of 1048576 + 16 bytes, nonce = prefix,
// counter (big-endian u32), flag (1 for the last block).
struct Aberto {
  Bytes texto;
  std::vector<std::size_t> blocos;  // plaintext size of each block
};
std::optional<Aberto> decifrar_independente(const Bytes& arquivo, const Chave& chave) {
  // The header is 4 bytes of magic and 7 of prefix.
  if (arquivo.size() < 11 || std::memcmp(arquivo.data(), "TBK1", 4) != 0) return std::nullopt;
  Aberto r;
  std::size_t pos = 11;
  std::uint32_t contador = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (;;) {
    std::size_t resto = arquivo.size() - pos;
    std::size_t n = std::min(resto, MIB + 16);
    // A block is the last one when it reaches the end of the file, even at full size: a file of 11
    // + 1048592 bytes has one block, and it is the last.
    bool ultimo = n == resto;
    // Too short for a tag. Going on would also make n - 16 wrap around.
    if (n < 16) break;
    std::uint8_t nonce[12];
    std::memcpy(nonce, arquivo.data() + 4, 7);
    // Highest byte first: block 1 ends up as 0, 0, 0, 1.
    nonce[7] = static_cast<std::uint8_t>(contador >> 24);
    nonce[8] = static_cast<std::uint8_t>(contador >> 16);
    nonce[9] = static_cast<std::uint8_t>(contador >> 8);
    nonce[10] = static_cast<std::uint8_t>(contador);
    // The flag is part of the nonce, so a file cut right after a middle block fails: that block
    // was sealed with 0 and is now opened with 1.
    nonce[11] = ultimo ? 1 : 0;
    Bytes claro(n - 16);
    int len = 0;
    // The tag is the last 16 bytes of the block and must be set before the final call, which is
    // the one that verifies it.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, chave.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx, claro.data(), &len, arquivo.data() + pos, static_cast<int>(n - 16)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16,
                                  const_cast<std::uint8_t*>(arquivo.data() + pos + n - 16)) == 1 &&
              EVP_DecryptFinal_ex(ctx, claro.data() + len, &len) == 1;
    if (!ok) break;
    // Reached after the tag has been verified, so unverified text is not added.
    r.texto.insert(r.texto.end(), claro.begin(), claro.end());
    r.blocos.push_back(claro.size());
    pos += n;
    ++contador;
    if (ultimo) {
      EVP_CIPHER_CTX_free(ctx);
      return r;
    }
  }
  EVP_CIPHER_CTX_free(ctx);
  return std::nullopt;
}

// An independent writer, used to build containers the writer never makes.
Bytes selar_independente(const Chave& chave, const std::uint8_t prefixo[7],
                         const std::vector<std::pair<Bytes, std::uint8_t>>& blocos) {
  // The caller picks the flag of each block, so sequences such as an empty last block after full
  // ones can be built.
  Bytes saida = {'T', 'B', 'K', '1'};
  saida.insert(saida.end(), prefixo, prefixo + 7);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::uint32_t contador = 0;
  for (const auto& [texto, flag] : blocos) {
    std::uint8_t nonce[12];
    std::memcpy(nonce, prefixo, 7);
    nonce[7] = static_cast<std::uint8_t>(contador >> 24);
    nonce[8] = static_cast<std::uint8_t>(contador >> 16);
    nonce[9] = static_cast<std::uint8_t>(contador >> 8);
    nonce[10] = static_cast<std::uint8_t>(contador);
    nonce[11] = flag;
    // GCM adds no padding, so the sealed block is the text plus the 16-byte tag.
    Bytes selado(texto.size() + 16);
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, chave.data(), nonce);
    EVP_EncryptUpdate(ctx, selado.data(), &len, texto.data(), static_cast<int>(texto.size()));
    EVP_EncryptFinal_ex(ctx, selado.data() + len, &len);
    // The tag exists only after the final call.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, selado.data() + texto.size());
    saida.insert(saida.end(), selado.begin(), selado.end());
    ++contador;
  }
  EVP_CIPHER_CTX_free(ctx);
  return saida;
}

// Reads the whole content through the reader in pieces of `pedaco` bytes;
// gives what was handed out and the error, if any.
struct Leitura {
  Bytes texto;
  std::optional<ErroIo> erro;
  std::unique_ptr<LeitorGuardado> leitor;
};
Leitura ler_tudo(const std::optional<Chave>& chave, const fs::path& p, std::size_t pedaco = MIB) {
  Leitura l;
  auto r = abrir_guardado(chave, p, cofre::sistema_real());
  if (!r) {
    // A failure to open and a failure to read end up in the same field, so tests check both alike.
    l.erro = r.error();
    return l;
  }
  l.leitor = std::move(*r);
  Bytes buf(pedaco);
  for (;;) {
    auto n = l.leitor->ler(buf);
    if (!n) {
      // The text gathered so far stays in the result; the damage test measures it.
      l.erro = n.error();
      return l;
    }
    // Zero bytes means the end of the content.
    if (*n == 0) return l;
    EXPECT_LE(*n, pedaco);
    l.texto.insert(l.texto.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(*n));
  }
}

std::string texto(const char* id) { return nucleo::frase(id); }

TEST(Container, TamanhosEBlocosConferidosPorLeituraIndependente) {
  PastaTemp pasta;
  const Chave chave = chave_teste(1);
  // File size is 11 plus, for each block, its text and 16 bytes: for MIB + 1 that is 11 + 1048592
  // + 17 = 1048620. An empty content still has one block, and an exact multiple of MIB ends with a
  // full block, with no empty one after it.
  struct Caso {
    std::size_t tamanho;
    std::size_t arquivo;
    std::vector<std::size_t> blocos;
  } casos[] = {
      {0, 27, {0}},
      {1, 28, {1}},
      {MIB, 11 + MIB + 16, {MIB}},
      {MIB + 1, 1048620, {MIB, 1}},
      {2 * MIB, 11 + 2 * MIB + 32, {MIB, MIB}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tamanho);
    Bytes dados = conteudo(c.tamanho);
    Bytes arquivo = cifrar(dados, chave, *pasta / "c.tbk");
    EXPECT_EQ(arquivo.size(), c.arquivo);
    auto aberto = decifrar_independente(arquivo, chave);
    ASSERT_TRUE(aberto);
    EXPECT_EQ(aberto->blocos, c.blocos);
    EXPECT_TRUE(aberto->texto == dados);
    auto lido = ler_tudo(chave, *pasta / "c.tbk");
    EXPECT_FALSE(lido.erro);
    EXPECT_TRUE(lido.texto == dados);
  }
}

TEST(Container, MesmoConteudoDaArquivosDiferentesComAsMesmasFronteiras) {
  PastaTemp pasta;
  const Chave chave = chave_teste(2);
  Bytes dados = conteudo(MIB + 5);
  std::vector<Bytes> arquivos;
  // One byte at a time, a block at a time, everything at once, and 4099 bytes, which does not
  // divide a block. The boundaries must be MIB and 5 in each case.
  for (std::size_t pedaco : {std::size_t{1}, MIB, std::size_t{0}, std::size_t{4096 + 3}})
    arquivos.push_back(cifrar(dados, chave, *pasta / ("c" + std::to_string(pedaco)), pedaco));
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    auto aberto = decifrar_independente(arquivos[i], chave);
    ASSERT_TRUE(aberto);
    EXPECT_EQ(aberto->blocos, (std::vector<std::size_t>{MIB, 5}));
    EXPECT_TRUE(aberto->texto == dados);
    if (i > 0) {
      EXPECT_EQ(arquivos[i].size(), arquivos[0].size());
      // Bytes 4 to 10 are the prefix, which must be new for each file. Under one key a repeated
      // prefix would repeat nonces, and that breaks GCM.
      EXPECT_NE(Bytes(arquivos[i].begin() + 4, arquivos[i].begin() + 11),
                Bytes(arquivos[0].begin() + 4, arquivos[0].begin() + 11));
      EXPECT_NE(arquivos[i], arquivos[0]);
    }
  }
}

TEST(Container, BlocoVazioFinalExtraTambemELido) {
  PastaTemp pasta;
  const Chave chave = chave_teste(3);
  const std::uint8_t prefixo[7] = {9, 8, 7, 6, 5, 4, 3};
  Bytes a = conteudo(MIB, 1), b = conteudo(MIB, 2);
  // The writer closes such a content with its second full block; here that block has flag 0 and an
  // empty one with flag 1 follows. The reader must accept it and add nothing to the text.
  gravar_arquivo(*pasta / "x.tbk", selar_independente(chave, prefixo, {{a, 0}, {b, 0}, {{}, 1}}));
  auto lido = ler_tudo(chave, *pasta / "x.tbk");
  EXPECT_FALSE(lido.erro);
  Bytes esperado = a;
  esperado.insert(esperado.end(), b.begin(), b.end());
  EXPECT_TRUE(lido.texto == esperado);
}

// Each kind of damage, on a container of three blocks (1 MiB, 1 MiB, 100 bytes).
TEST(Container, DanosDetectadosComOsTextosCertos) {
  PastaTemp pasta;
  const Chave chave = chave_teste(4);
  Bytes dados = conteudo(2 * MIB + 100);
  const Bytes original = cifrar(dados, chave, *pasta / "o.tbk");
  // A full block as it lies in the file, with its tag.
  const std::size_t B = MIB + 16;
  ASSERT_EQ(original.size(), 11 + 2 * B + 116);

  struct Caso {
    const char* nome;
    std::function<Bytes(Bytes)> dano;
    const char* erro;
    std::size_t entregue;  // plaintext handed out before the failure
    // Left empty, the case is read with the key that sealed the container.
    std::optional<Chave> outra_chave = std::nullopt;
  };
  // Flips a single bit, the smallest damage there is.
  auto virar = [](std::size_t pos) {
    return [pos](Bytes b) {
      b[pos] ^= 0x01;
      return b;
    };
  };
  auto cortar = [](std::size_t tamanho) {
    return [tamanho](Bytes b) {
      b.resize(tamanho);
      return b;
    };
  };
  // A wrong magic and a header under 11 bytes have texts of their own; the rest is plain damage.
  // Text comes out in whole verified blocks. Cut at 11 + B, block 0 becomes the last and fails by
  // its flag, so nothing is handed out; cut at 11 + 2 * B, block 0 passes and block 1 fails,
  // leaving MIB. Without the last 17 bytes, 99 remain of the final 116 and the tag no longer fits.
  Caso casos[] = {
      {"magia", virar(0), "erro-nao-e-tbk", 0},
      {"prefixo", virar(6), "erro-cifrado-danificado", 0},
      {"bloco 0", virar(11 + 500), "erro-cifrado-danificado", 0},
      {"etiqueta do bloco 0", virar(11 + B - 1), "erro-cifrado-danificado", 0},
      {"bloco 1", virar(11 + B + 3), "erro-cifrado-danificado", MIB},
      {"último bloco", virar(11 + 2 * B + 10), "erro-cifrado-danificado", 2 * MIB},
      {"etiqueta do último", virar(original.size() - 1), "erro-cifrado-danificado", 2 * MIB},
      {"10 bytes", cortar(10), "erro-cifrado-incompleto", 0},
      {"só o cabeçalho", cortar(11), "erro-cifrado-danificado", 0},
      {"no limite do bloco 0", cortar(11 + B), "erro-cifrado-danificado", 0},
      {"no limite do bloco 1", cortar(11 + 2 * B), "erro-cifrado-danificado", MIB},
      {"dentro do bloco 1", cortar(11 + B + 1000), "erro-cifrado-danificado", MIB},
      {"sem os últimos 17", cortar(original.size() - 17), "erro-cifrado-danificado", 2 * MIB},
      {"byte a mais",
       [](Bytes b) {
         // The last block grows to 117 bytes, so its tag is read one byte too late.
         b.push_back(0);
         return b;
       },
       "erro-cifrado-danificado", 2 * MIB},
      {"blocos trocados",
       [B](Bytes b) {
         // Block 1 was sealed with counter 1 and is now read with counter 0, so the very first
         // block fails.
         std::swap_ranges(b.begin() + 11, b.begin() + 11 + static_cast<std::ptrdiff_t>(B),
                          b.begin() + 11 + static_cast<std::ptrdiff_t>(B));
         return b;
       },
       "erro-cifrado-danificado", 0},
      {"bloco repetido",
       [B](Bytes b) {
         // Block 0 opens in its own place; its copy is then read with counter 1 and fails.
         std::copy(b.begin() + 11, b.begin() + 11 + static_cast<std::ptrdiff_t>(B),
                   b.begin() + 11 + static_cast<std::ptrdiff_t>(B));
         return b;
       },
       "erro-cifrado-danificado", MIB},
      {"bloco omitido",
       [B](Bytes b) {
         // The last block was sealed with counter 2 and now comes second. Without the counter in
         // the nonce the missing block would pass unnoticed.
         b.erase(b.begin() + 11 + static_cast<std::ptrdiff_t>(B), b.begin() + 11 + 2 * static_cast<std::ptrdiff_t>(B));
         return b;
       },
       "erro-cifrado-danificado", MIB},
      {"outra chave", [](Bytes b) { return b; }, "erro-cifrado-danificado", 0, chave_teste(5)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each damage gets its own copy of the good container, so the cases do not add up.
    gravar_arquivo(*pasta / "d.tbk", c.dano(original));
    auto lido = ler_tudo(c.outra_chave ? c.outra_chave : std::optional<Chave>(chave), *pasta / "d.tbk");
    ASSERT_TRUE(lido.erro);
    EXPECT_EQ(lido.erro->texto(), texto(c.erro));
    EXPECT_EQ(lido.erro->tipo, TipoErroIo::DadosInvalidos);
    EXPECT_EQ(lido.texto.size(), c.entregue);
    // What was handed out before the failure must be the true beginning of the content.
    EXPECT_TRUE(std::equal(lido.texto.begin(), lido.texto.end(), dados.begin()));
  }
}

TEST(Container, ArquivoDeOutroContainerNaoPassa) {
  PastaTemp pasta;
  const Chave chave = chave_teste(6);
  Bytes dados = conteudo(MIB + 10);
  Bytes a = cifrar(dados, chave, *pasta / "a.tbk");
  Bytes b = cifrar(dados, chave, *pasta / "b.tbk");
  // Block 1 of b in place of block 1 of a: same key and counter, other prefix.
  std::copy(b.begin() + 11 + MIB + 16, b.end(), a.begin() + 11 + MIB + 16);
  gravar_arquivo(*pasta / "m.tbk", a);
  auto lido = ler_tudo(chave, *pasta / "m.tbk");
  ASSERT_TRUE(lido.erro);
  EXPECT_EQ(lido.erro->texto(), texto("erro-cifrado-danificado"));
  // Block 0 of a is whole and was handed out before the foreign block was met.
  EXPECT_EQ(lido.texto.size(), MIB);
}

// If a phrase were missing and its id came back instead, the other tests would compare id with id
// and still pass.
TEST(Container, TextosVemDoCatalogo) {
  for (const char* id : {"erro-cifrar", "erro-nao-e-tbk", "erro-cifrado-incompleto", "erro-cifrado-danificado",
                         "erro-leitura-fim"})
    EXPECT_NE(texto(id), id);
}

TEST(Container, LeituraDepoisDeFalharNoUltimoBloco) {
  PastaTemp pasta;
  const Chave chave = chave_teste(7);
  Bytes arquivo = cifrar(conteudo(300), chave, *pasta / "c.tbk");
  // With 300 bytes there is a single block, and the last byte of the file belongs to its tag.
  arquivo.back() ^= 0x80;
  gravar_arquivo(*pasta / "c.tbk", arquivo);
  auto leitor = abrir_guardado(chave, *pasta / "c.tbk", cofre::sistema_real());
  ASSERT_TRUE(leitor);
  // A known filler, so that any byte written by the failed read shows.
  Bytes buf(4096, 0xAA);
  auto r1 = (*leitor)->ler(buf);
  ASSERT_FALSE(r1);
  EXPECT_EQ(r1.error().texto(), texto("erro-cifrado-danificado"));
  // Nothing of the unauthenticated block reached the caller's buffer.
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](std::uint8_t b) { return b == 0xAA; }));
  // After the failure the reader must keep failing. A return of 0 would look like a normal end and
  // pass a damaged file off as a whole one.
  for (int i = 0; i < 2; ++i) {
    auto r = (*leitor)->ler(buf);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), texto("erro-leitura-fim"));
  }
}

TEST(Container, LeiturasNuncaJuntamDoisBlocos) {
  PastaTemp pasta;
  const Chave chave = chave_teste(8);
  Bytes dados = conteudo(MIB + 20);
  cifrar(dados, chave, *pasta / "c.tbk");
  auto leitor = abrir_guardado(chave, *pasta / "c.tbk", cofre::sistema_real());
  ASSERT_TRUE(leitor);
  // The larger buffer could take the whole content in one read, so the short counts below come
  // from the block boundary and not from the space given.
  Bytes pequeno(10), grande(3 * MIB);
  EXPECT_EQ((*leitor)->ler(pequeno).value(), 10u);
  EXPECT_TRUE(std::equal(pequeno.begin(), pequeno.end(), dados.begin()));
  // What is left of block 0 after the first 10 bytes; the 20 bytes of block 1 need a read of their
  // own.
  EXPECT_EQ((*leitor)->ler(grande).value(), MIB - 10);
  EXPECT_EQ((*leitor)->ler(grande).value(), 20u);
  EXPECT_EQ((*leitor)->ler(grande).value(), 0u);
  // The end can be asked for again and stays the end.
  EXPECT_EQ((*leitor)->ler(grande).value(), 0u);
}

TEST(Container, VazioDaZeroDeImediato) {
  PastaTemp pasta;
  const Chave chave = chave_teste(9);
  cifrar({}, chave, *pasta / "v.tbk");
  auto leitor = abrir_guardado(chave, *pasta / "v.tbk", cofre::sistema_real());
  ASSERT_TRUE(leitor);
  Bytes buf(16);
  EXPECT_EQ((*leitor)->ler(buf).value(), 0u);
  auto h = sha256_guardado(chave, *pasta / "v.tbk", cofre::sistema_real());
  ASSERT_TRUE(h);
  // The hash is that of the content, here no bytes at all, and not of the 27 bytes in the file.
  EXPECT_EQ(h->first, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(h->second, 0u);
}

TEST(Container, Sha256GuardadoCifradoESimples) {
  PastaTemp pasta;
  const Chave chave = chave_teste(10);
  Bytes dados = conteudo(2 * MIB + 333);
  cifrar(dados, chave, *pasta / "c.tbk");
  gravar_arquivo(*pasta / "p", dados);
  std::array<std::uint8_t, 32> d{};
  unsigned int len = 0;
  // Computed straight from the content in memory, so both the encrypted and the plain file are
  // held against a value that no reader has touched.
  EVP_Digest(dados.data(), dados.size(), d.data(), &len, EVP_sha256(), nullptr);
  for (auto [chave_opt, nome] : {std::pair{std::optional<Chave>(chave), "c.tbk"},
                                 std::pair{std::optional<Chave>(), "p"}}) {
    auto h = sha256_guardado(chave_opt, *pasta / nome, cofre::sistema_real());
    ASSERT_TRUE(h) << h.error().texto();
    EXPECT_EQ(h->first, sha256_hex(d));
    // The size counts content too, without header or tags.
    EXPECT_EQ(h->second, dados.size());
  }
  std::array<std::uint8_t, 32> zeros{};
  // Each byte gives two digits, so leading zeros are kept and 32 bytes make 64 characters.
  EXPECT_EQ(sha256_hex(zeros), std::string(64, '0'));
}

TEST(Container, LeitorSimplesDevolveOsBytesComoEstao) {
  PastaTemp pasta;
  Bytes arquivo = cifrar(conteudo(5000), chave_teste(11), *pasta / "c.tbk");
  // Without a key nothing is interpreted: the container comes back with header and tags. Pieces of
  // 777 bytes do not divide its 5027, so the last read is a short one.
  auto lido = ler_tudo(std::nullopt, *pasta / "c.tbk", 777);
  EXPECT_FALSE(lido.erro);
  EXPECT_TRUE(lido.texto == arquivo);
}

TEST(Container, ArquivoSimplesNumRepositorioCifrado) {
  PastaTemp pasta;
  // Long enough for a header but with the wrong magic; the next file has the right magic and is
  // one byte short. The two must give different texts.
  gravar_arquivo(*pasta / "onze", Bytes(11, 'a'));
  gravar_arquivo(*pasta / "dez", Bytes{'T', 'B', 'K', '1', 0, 0, 0, 0, 0, 0});
  // The header is checked on opening, so these files fail before any read.
  auto a = abrir_guardado(chave_teste(1), *pasta / "onze", cofre::sistema_real());
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().texto(), texto("erro-nao-e-tbk"));
  auto b = abrir_guardado(chave_teste(1), *pasta / "dez", cofre::sistema_real());
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().texto(), texto("erro-cifrado-incompleto"));
  auto c = abrir_guardado(chave_teste(1), *pasta / "nao-existe", cofre::sistema_real());
  ASSERT_FALSE(c);
  // The system's own error comes through, not one about the format.
  EXPECT_EQ(c.error().codigo_os, ENOENT);
}

TEST(Container, SoArquivoComumEAbertoSemTravar) {
  PastaTemp pasta;
  // Nobody writes to this pipe, so an ordinary blocking open would hang the test here.
  ASSERT_EQ(::mkfifo((*pasta / "fifo").c_str(), 0600), 0);
  fs::create_directory(*pasta / "pasta");
  gravar_arquivo(*pasta / "comum", Bytes(5, 'a'));
  fs::create_symlink(*pasta / "comum", *pasta / "link");
  // With and without a key, since both kinds of reader must refuse a pipe and a folder.
  for (const std::optional<Chave>& chave : {std::optional<Chave>{}, std::optional{chave_teste(2)}}) {
    auto fifo = sha256_guardado(chave, *pasta / "fifo", cofre::sistema_real());
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error().codigo_os, ENXIO);
    auto dir = sha256_guardado(chave, *pasta / "pasta", cofre::sistema_real());
    ASSERT_FALSE(dir);
    EXPECT_EQ(dir.error().codigo_os, EISDIR);
  }
  // A link is followed, and the reader blocks again as usual.
  auto lido = sha256_guardado(std::nullopt, *pasta / "link", cofre::sistema_real());
  ASSERT_TRUE(lido) << lido.error().texto();
  EXPECT_EQ(lido->second, 5u);
}

TEST(Container, FalhasDoEscritor) {
  teste::SistemaComFalhas s;
  s.fonte_aleatoria = [](std::span<std::uint8_t>) { return false; };
  // Without random bytes there is no prefix, so the writer is refused. The descriptor -1 is
  // enough, as nothing gets written.
  auto w = EscritorCifrado::novo(-1, chave_teste(1), s);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().texto(), "gerador aleatório do sistema indisponível");

  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  auto e = EscritorCifrado::novo(fd, chave_teste(1), cofre::sistema_real());
  ASSERT_TRUE(e);
  // The byte beyond MIB shows that the first block is not the last, which settles its flag and
  // lets it be sealed before terminar.
  Bytes dados = conteudo(MIB + 1);
  auto r = e->escrever(dados);  // the first block is sealed and written here
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().codigo_os, ENOSPC);
  ::close(fd);
}

// Anything with a `chave` and a `ctx` like Repo's opens through the same
// functions, on the system of its context.
TEST(Container, AbrirPeloRepositorio) {
  PastaTemp pasta;
  // Has just the two members the overloads need, so they are seen to work with a type other than
  // Repo.
  struct RepoFalso {
    std::optional<Chave> chave;
    Contexto ctx;
  } cifrado{chave_teste(12), ctx_real()}, simples{std::nullopt, ctx_real()};
  Bytes dados = conteudo(100);
  Bytes arquivo = cifrar(dados, *cifrado.chave, *pasta / "c.tbk");
  auto a = abrir_guardado(cifrado, *pasta / "c.tbk");
  ASSERT_TRUE(a);
  Bytes lido;
  ASSERT_TRUE((*a)->ler_ate_o_fim(lido));
  EXPECT_EQ(lido, dados);
  auto b = sha256_guardado(simples, *pasta / "c.tbk");
  ASSERT_TRUE(b);
  // No key here, so the size is that of the container itself, 11 + 100 + 16 = 127 bytes, and not
  // the 100 of its content.
  EXPECT_EQ(b->second, arquivo.size());
}

TEST(Container, LerExatoFalhaNoFimDoConteudo) {
  PastaTemp pasta;
  Bytes dados = conteudo(100);
  cifrar(dados, chave_teste(13), *pasta / "c.tbk");
  auto a = abrir_guardado(chave_teste(13), *pasta / "c.tbk", cofre::sistema_real());
  ASSERT_TRUE(a);
  Bytes parte(60);
  ASSERT_TRUE((*a)->ler_exato(parte));
  EXPECT_TRUE(std::equal(parte.begin(), parte.end(), dados.begin()));
  // Just 40 bytes are left for a request of 60. Running out is a failure here, where ler would
  // give a shorter count.
  EXPECT_FALSE((*a)->ler_exato(parte));
}

}  // namespace
}  // namespace cofre
