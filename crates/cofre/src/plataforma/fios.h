// The process's worker threads, behind Sistema::executar on the real system.
#pragma once

#include <cstddef>
#include <functional>

namespace cofre::plataforma {

// Runs `tarefa` on an idle worker of the process's one pool, or on a new
// worker when none is idle: a task that holds its thread for hours (a long
// command) never keeps another from starting, and a task that waits on other
// tasks cannot deadlock the pool. Workers idle for a while leave. False with
// errno set when no worker could be started; the task is then dropped unrun.
// A child made by fork() starts from an empty pool of its own.
bool executar_no_conjunto(std::move_only_function<void()> tarefa);

// How many of this process's workers wait for a task now (for tests).
std::size_t trabalhadores_ociosos();

}  // namespace cofre::plataforma
