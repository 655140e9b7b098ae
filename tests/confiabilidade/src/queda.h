// Power loss: backups cut at a chosen file operation with every write the
// engine had not made durable dropped (a file's data up to its last fsync,
// names up to the fsync of their folder or a syncfs); then the state, the
// content lists and the indices must name only data that is there, and
// every stored date must restore as indexed.
#pragma once

#include "matar.h"

namespace confiabilidade {

Placar quedas_de_energia(const OpcoesMatar& opcoes);

}  // namespace confiabilidade
