// The application state shared by every command of one window process: the
// cancel flag that `cancelar` sets and a running backup or restore reads,
// and the single-job marker that lets one long job (backup, restore test or
// restore) run at a time and tells the dashboard which plan it works for.
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace app {

// The marker: the id of the plan the running job works for, or none.
struct Marcador {
  std::mutex trava;  // held only to check and set, clear or copy `valor`
  std::optional<std::string> valor;
};

// Both parts are shared so that a job on a worker thread keeps its own
// reference after the command that started it has answered.
struct Estado {
  std::shared_ptr<std::atomic<bool>> sinal_cancelar = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<Marcador> ocupado = std::make_shared<Marcador>();
};

// The claim of the marker by one job; empties the marker when destroyed.
class Ocupacao {
 public:
  Ocupacao(Ocupacao&& outra) noexcept = default;
  Ocupacao& operator=(Ocupacao&& outra) noexcept;
  Ocupacao(const Ocupacao&) = delete;
  Ocupacao& operator=(const Ocupacao&) = delete;
  ~Ocupacao() { desocupar(); }

 private:
  friend std::expected<Ocupacao, std::string> ocupar(const Estado& estado, std::string nome);
  explicit Ocupacao(std::shared_ptr<Marcador> marcador) : marcador_(std::move(marcador)) {}
  void desocupar();
  std::shared_ptr<Marcador> marcador_;
};

// Takes the marker for `nome` in one step under its lock; while another job
// holds it, fails with the text of "app-ocupado".
std::expected<Ocupacao, std::string> ocupar(const Estado& estado, std::string nome);

// A copy of the marker's value, taken under its lock.
std::optional<std::string> ler_ocupado(const Estado& estado);

}  // namespace app
