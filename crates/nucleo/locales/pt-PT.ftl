# Tavori Backup
# Mensagens em português europeu (pt-PT).

## Erros da cópia de segurança
erro-destino-ausente = O destino { $destino } não está ligado ou não existe.
erro-senha-necessaria = Esta cópia de segurança está encriptada. Introduza a palavra-passe.
erro-senha-errada = A palavra-passe não abre esta cópia de segurança.
erro-em-andamento = Já está em curso uma cópia de segurança deste plano.
erro-destino-inexistente = O destino não existe.
erro-sem-backup-em = Não existe nenhuma cópia de segurança do Tavori Backup em { $pasta }.
erro-descricao-danificada = A descrição da cópia de segurança em { $pasta } está danificada: { $erro }
erro-versao-nova = Esta cópia de segurança foi criada por uma versão mais recente do Tavori Backup. Atualize a aplicação.
erro-lista-danificada = A lista da cópia de segurança está danificada: { $erro }
erro-data-sumiu = A cópia de segurança de { $data } já não existe.
erro-lista-data-danificada = A lista da cópia de segurança de { $data } está danificada: { $erro }
erro-copia-nao-confere = a cópia gravada não corresponde ao original (SHA-256 diferente)
erro-nada-restaurar = Não há nada a restaurar com esta seleção.
erro-restaurar-dentro = Para restaurar, escolha uma pasta fora da cópia de segurança.
erro-guardado-nao-confere = o ficheiro guardado não corresponde ao original (SHA-256 diferente); pode ter sido danificado no destino
erro-cifrar = falha ao encriptar
erro-sal = sal inválido
erro-cifrado-incompleto = ficheiro encriptado incompleto
erro-nao-e-tbk = não é um ficheiro do Tavori Backup
erro-cifrado-danificado = ficheiro encriptado danificado ou palavra-passe errada
erro-leitura-fim = leitura para além do fim

## Problemas com um ficheiro (mostrados a seguir ao nome do ficheiro)
prob-nao-leu = não foi possível ler: { $erro }
prob-so-nuvem = está apenas na nuvem (não foi transferido para este computador)
prob-versao-anterior = não foi possível guardar a versão anterior: { $erro }
prob-apagado = não foi possível guardar o ficheiro eliminado: { $erro }
prob-aberto = está aberto noutro programa e não pôde ser lido (feche o programa e execute novamente)
prob-sem-permissao = sem permissão de leitura
prob-sem-espaco = o destino ficou sem espaço
prob-nome-longo-cifrado = o nome deste ficheiro é demasiado longo para ser guardado cifrado (dê-lhe um nome mais curto)
prob-sumiu = foi eliminado ou movido durante a cópia de segurança
prob-nao-conferiu = a cópia não passou na verificação: { $erro }
prob-versao-fora = esta versão já não está na cópia de segurança (o prazo expirou ou foi eliminada do destino)
prob-nao-achou = o ficheiro não foi encontrado no destino
prob-nome-invalido = o nome deste ficheiro não é um texto válido e não pode ser guardado (mude o nome do ficheiro)
prob-nome-caixa = outro ficheiro com o mesmo nome, que só difere em maiúsculas e minúsculas, já ocupa este lugar no destino, que não distingue maiúsculas de minúsculas
prob-registro-alheio = o registo de alterações não pertencia ao estado.json desta cópia de segurança e não foi aplicado; foi guardado à parte como { $arquivo }

## Registo da cópia de segurança, do restauro e do teste; resumo da execução
diario-lendo = { $n ->
    [one] A ler { $n } pasta escolhida.
   *[other] A ler { $n } pastas escolhidas.
}
diario-origem-sumiu = A pasta { $pasta } não foi encontrada. O que dela já estava guardado continua na cópia de segurança.
diario-comparar = { $vistos ->
    [one] { $vistos } ficheiro encontrado
   *[other] { $vistos } ficheiros encontrados
}; { $novos ->
    [one] { $novos } novo ou alterado
   *[other] { $novos } novos ou alterados
} ({ $tamanho }); { $sumidos ->
    [one] { $sumidos } eliminado
   *[other] { $sumidos } eliminados
} desde a última cópia de segurança.
diario-prazo = { $dias ->
    [one] Prazo de { $dias } dia
   *[other] Prazo de { $dias } dias
}: foram removidas { $versoes } pasta(s) de versões antigas e { $listas } lista(s).
diario-interrompido = { $n ->
    [one] Cópia de segurança interrompida a pedido. { $n } ficheiro copiado até agora fica guardado.
   *[other] Cópia de segurança interrompida a pedido. Os { $n } ficheiros copiados até agora ficam guardados.
}
diario-concluido = Cópia de segurança concluída: { $arquivos ->
    [one] { $arquivos } ficheiro protegido
   *[other] { $arquivos } ficheiros protegidos
}, { $copiados ->
    [one] { $copiados } copiado agora
   *[other] { $copiados } copiados agora
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Cópia de segurança concluída com { $n } ficheiro que não pôde ser copiado. Consulte a lista.
   *[other] Cópia de segurança concluída com { $n } ficheiros que não puderam ser copiados. Consulte a lista.
}
diario-destino = Destino: { $destino }
diario-restaurando = { $n ->
    [one] A restaurar { $n } ficheiro da cópia de segurança de { $data }.
   *[other] A restaurar { $n } ficheiros da cópia de segurança de { $data }.
}
diario-restaurados = { $n ->
    [one] { $n } ficheiro restaurado e verificado
   *[other] { $n } ficheiros restaurados e verificados
}; { $iguais ->
    [one] { $iguais } já estava igual.
   *[other] { $iguais } já estavam iguais.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } ficheiro restaurado
   *[other] { $n } ficheiros restaurados
}; { $falhas ->
    [one] { $falhas } não pôde ser restaurado.
   *[other] { $falhas } não puderam ser restaurados.
}
diario-teste-vazio = A cópia de segurança ainda está vazia; não há nada para testar.
diario-teste-ok = { $n ->
    [one] Teste de restauro aprovado: { $n } ficheiro ({ $tamanho }) restaurado e verificado.
   *[other] Teste de restauro aprovado: { $n } ficheiros ({ $tamanho }) restaurados e verificados.
}
diario-teste-falhou = { $n ->
    [one] Teste de restauro com { $n } problema. Faça uma nova cópia de segurança completa neste destino.
   *[other] Teste de restauro com { $n } problemas. Faça uma nova cópia de segurança completa neste destino.
}
execucao-interrompido = Interrompido a pedido.
execucao-parcial = { $n ->
    [one] { $n } ficheiro não pôde ser copiado.
   *[other] { $n } ficheiros não puderam ser copiados.
}
restaurado-sufixo = restaurado

## Ficheiro LEIA-ME gravado em cada cópia de segurança no destino
leia-me-arquivo = LEIA-ME.txt
leia-me =
    Cópia de segurança feita pelo Tavori Backup (https://tavori-backup.example)

    Não altere, mova nem elimine ficheiros dentro desta pasta: a aplicação usa as listas para
    saber o que já foi copiado e para voltar a qualquer data guardada.

    - atual/    a versão mais recente de cada ficheiro, nas mesmas pastas do computador
    - versoes/  versões anteriores e ficheiros eliminados, pela data em que foram substituídos
    - indices/  a lista de cada cópia de segurança, para restaurar tal como estava numa data

    Se a cópia de segurança não estiver encriptada, os ficheiros de atual/ e versoes/ abrem normalmente,
    mesmo sem a aplicação. Se estiver encriptada (ficheiros .tbk), só o Tavori Backup com a palavra-passe os abre.

## Validação do plano
plano-sem-nome = Dê um nome ao plano.
plano-sem-origem = Escolha pelo menos uma pasta para proteger.
plano-sem-destino = Escolha pelo menos um destino.
plano-destinos-demais = Escolha no máximo 8 destinos.
plano-prazo-minimo = Guarde as versões durante pelo menos 1 dia.
plano-prazo-maximo = Guarde as versões durante no máximo 3650 dias.
plano-horario = Hora inválida.
plano-destino-dentro = O destino { $destino } fica dentro de uma pasta protegida. Escolha outro local.
plano-destino-igual = O destino não pode ser a mesma pasta que está a ser protegida.

## Está protegido?
sit-nunca = Ainda não existe nenhuma cópia de segurança completa deste plano.
sit-muito-antigo = A última cópia de segurança foi há { $dias } dias.
sit-atrasado-dias = { $n ->
    [one] A última cópia de segurança foi há { $n } dia — mais tempo do que o previsto.
   *[other] A última cópia de segurança foi há { $n } dias — mais tempo do que o previsto.
}
sit-atrasado-horas = { $n ->
    [one] A última cópia de segurança foi há { $n } hora — mais tempo do que o previsto.
   *[other] A última cópia de segurança foi há { $n } horas — mais tempo do que o previsto.
}
sit-falhou = A última cópia de segurança não terminou: { $mensagem }
sit-parcial = { $n ->
    [one] Na última cópia de segurança, { $n } ficheiro não pôde ser copiado.
   *[other] Na última cópia de segurança, { $n } ficheiros não puderam ser copiados.
}
sit-destino-ausente = O destino { $destino } não está ligado.
sit-um-destino = Só existe um destino. Uma segunda cópia noutro local protege contra roubo, incêndio e ransomware.
sit-teste-falhou = O último teste de restauro encontrou problemas.
sit-teste-antigo = O restauro não é testado há mais de um mês.
sit-sem-teste = O restauro ainda não foi testado.
sit-sem-teste-agora = O restauro ainda não foi testado. Teste-o agora.
sit-protegido = Protegido
sit-atencao = Requer atenção
sit-desprotegido = Não protegido

## Agendador de Tarefas do Windows
agenda-descricao = Cópia de segurança automática do plano "{ $plano }" (Tavori Backup).
agenda-recusou = o Agendador de Tarefas recusou: { $erro }
agenda-so-windows = O agendamento automático só funciona no Windows.

## Comandos da aplicação
app-config-ler = Não foi possível ler as definições: { $erro }
app-config-salvar = Não foi possível guardar as definições: { $erro }
app-plano-sumiu = Este plano já não existe.
app-crie-senha = Crie a palavra-passe da cópia de segurança encriptada.
app-destino-sem-cripto = A cópia de segurança que já existe neste destino não está encriptada. Escolha outro destino.
app-chave-guardar = Não foi possível guardar a chave neste computador: { $erro }
app-agenda-falhou = O plano foi guardado, mas o agendamento automático falhou: { $erro }
app-nao-cripto = Esta cópia de segurança não está encriptada.
app-conecte-destino = Ligue um destino que tenha a cópia de segurança para verificar a palavra-passe.
app-ocupado = Aguarde que termine o que está em curso.
app-sem-backup-destino = Ainda não existe nenhuma cópia de segurança deste plano neste destino.
app-pasta-inexistente = Escolha uma pasta que exista.
app-disco = Disco { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = Este ficheiro ou pasta não existe.
app-id-repetido = O identificador deste plano daria a mesma pasta de cópia de segurança que o plano "{ $plano }". Escolha outro identificador.

## Pastas sugeridas
pasta-documentos = Documentos
pasta-imagens = Imagens
pasta-area-de-trabalho = Ambiente de Trabalho
pasta-videos = Vídeos
pasta-musicas = Música
pasta-downloads = Transferências

## Notificações da execução agendada
aviso-sem-destino = A cópia de segurança de "{ $plano }" não foi executada: nenhum destino está ligado.
aviso-teste = O teste de restauro de "{ $plano }" encontrou problemas. Abra a aplicação para ver.
aviso-atencao = A cópia de segurança de "{ $plano }" precisa de atenção: { $mensagem }

## Linha de comandos
cli-sobre = Tavori Backup: cópias de segurança simples e verificadas.
cli-ajuda-fazer = Fazer agora a cópia de segurança de um plano.
cli-ajuda-listar = Listar os ficheiros guardados numa data.
cli-ajuda-restaurar = Restaurar ficheiros de uma cópia de segurança.
cli-ajuda-testar = Testar o restauro de uma amostra de ficheiros.
cli-ajuda-idioma = Idioma das mensagens.
cli-ajuda-situacao = Mostrar se cada plano está protegido.
cli-ajuda-destino = Pasta de destino.
cli-ajuda-plano = Nome do plano.
cli-ajuda-computador = Nome deste computador.
cli-ajuda-senha = Palavra-passe de uma cópia de segurança encriptada.
cli-ajuda-origens = Pastas a proteger.
cli-ajuda-excluir = Padrões dos ficheiros a excluir.
cli-ajuda-dias = Durante quantos dias se guardam as versões anteriores.
cli-ajuda-json = Responder em JSON.
cli-ajuda-pasta = Pasta a listar.
cli-ajuda-data = Data da cópia de segurança a usar.
cli-ajuda-item = Ficheiro ou pasta a restaurar.
cli-ajuda-para = Pasta para onde restaurar.
cli-ajuda-substituir = Substituir os ficheiros que forem diferentes.
cli-ajuda-amostra = Quantos ficheiros o teste restaura.
cli-feito = Concluído.
cli-feito-resumo = Concluído. Consulte o resumo acima.
cli-pasta-arquivos = Pasta com ficheiros
cli-criptografado = encriptado
cli-sem-cripto = não encriptado
cli-linha-data = Cópia de segurança desta data
cli-outro-nome = Guardado com outro nome.
cli-sem-planos = Ainda não há planos.
