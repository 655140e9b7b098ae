// Work handed from any thread to the main loop, run there in the order it was
// posted: answers and events of one worker keep their order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace app::shell {

class Caixa {
 public:
  // `depois` runs on the main loop after each batch of posted work.
  explicit Caixa(std::function<void()> depois) : depois_(std::move(depois)) {}
  Caixa(const Caixa&) = delete;
  Caixa& operator=(const Caixa&) = delete;

  // Any thread.
  void postar(std::function<void()> f);

 private:
  static int drenar(void* p);

  std::mutex mutex_;
  std::deque<std::function<void()>> itens_;
  bool agendado_ = false;
  std::function<void()> depois_;
};

}  // namespace app::shell
