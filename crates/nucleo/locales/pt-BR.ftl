# Tavori Backup
# Mensagens em português do Brasil (pt-BR).

## Erros do backup
erro-destino-ausente = O destino { $destino } não está conectado ou não existe.
erro-senha-necessaria = Este backup é criptografado. Informe a senha.
erro-senha-errada = A senha não abre este backup.
erro-em-andamento = Já há um backup deste plano em andamento.
erro-destino-inexistente = Destino inexistente.
erro-sem-backup-em = Não há um backup do Tavori Backup em { $pasta }.
erro-descricao-danificada = A descrição do backup em { $pasta } está danificada: { $erro }
erro-versao-nova = Este backup foi feito por uma versão mais nova do Tavori Backup. Atualize o app.
erro-lista-danificada = A lista do backup está danificada: { $erro }
erro-data-sumiu = O backup de { $data } não existe mais.
erro-lista-data-danificada = A lista do backup de { $data } está danificada: { $erro }
erro-copia-nao-confere = a cópia gravada não confere com o original (SHA-256 diferente)
erro-nada-restaurar = Nada para restaurar com essa escolha.
erro-restaurar-dentro = Escolha uma pasta fora do backup para restaurar.
erro-guardado-nao-confere = o arquivo guardado não confere com o original (SHA-256 diferente); ele pode ter sido danificado no destino
erro-cifrar = falha ao cifrar
erro-sal = sal inválido
erro-cifrado-incompleto = arquivo cifrado incompleto
erro-nao-e-tbk = não é um arquivo do Tavori Backup
erro-cifrado-danificado = arquivo cifrado danificado ou senha errada
erro-leitura-fim = leitura depois do fim

## Problemas com um arquivo (mostrados depois do nome do arquivo)
prob-nao-leu = não deu para ler: { $erro }
prob-so-nuvem = está só na nuvem (não baixado neste computador)
prob-versao-anterior = não deu para guardar a versão anterior: { $erro }
prob-apagado = não deu para guardar o arquivo apagado: { $erro }
prob-aberto = está aberto em outro programa e não pôde ser lido (feche o programa e rode de novo)
prob-sem-permissao = sem permissão para ler
prob-sem-espaco = o destino ficou sem espaço
prob-nome-longo-cifrado = o nome deste arquivo é longo demais para ser guardado criptografado (dê a ele um nome mais curto)
prob-sumiu = foi apagado ou movido durante o backup
prob-nao-conferiu = a cópia não conferiu: { $erro }
prob-versao-fora = esta versão não está mais no backup (passou do prazo ou foi apagada do destino)
prob-nao-achou = o arquivo não foi encontrado no destino
prob-nome-invalido = o nome deste arquivo não é um texto válido e ele não pode ser guardado (renomeie o arquivo)
prob-nome-caixa = outro arquivo com o mesmo nome, só com maiúsculas e minúsculas diferentes, já ocupa este lugar no destino, que não diferencia maiúsculas de minúsculas
prob-registro-alheio = o registro de alterações não pertencia ao estado.json deste backup e não foi aplicado; ele foi guardado à parte como { $arquivo }

## Diário do backup, da restauração e do teste; resumo da execução
diario-lendo = { $n ->
    [one] Lendo { $n } pasta escolhida.
   *[other] Lendo { $n } pastas escolhidas.
}
diario-origem-sumiu = A pasta { $pasta } não foi encontrada. O que já estava guardado dela continua no backup.
diario-comparar = { $vistos ->
    [one] { $vistos } arquivo encontrado
   *[other] { $vistos } arquivos encontrados
}; { $novos ->
    [one] { $novos } novo ou alterado
   *[other] { $novos } novos ou alterados
} ({ $tamanho }); { $sumidos ->
    [one] { $sumidos } apagado
   *[other] { $sumidos } apagados
} desde o último backup.
diario-prazo = { $dias ->
    [one] Prazo de { $dias } dia
   *[other] Prazo de { $dias } dias
}: { $versoes } pasta(s) de versões antigas e { $listas } lista(s) removidas.
diario-interrompido = { $n ->
    [one] Backup interrompido a pedido. { $n } arquivo copiado até aqui fica guardado.
   *[other] Backup interrompido a pedido. { $n } arquivos copiados até aqui ficam guardados.
}
diario-concluido = Backup concluído: { $arquivos ->
    [one] { $arquivos } arquivo protegido
   *[other] { $arquivos } arquivos protegidos
}, { $copiados ->
    [one] { $copiados } copiado agora
   *[other] { $copiados } copiados agora
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Backup concluído com { $n } arquivo que não pôde ser copiado. Veja a lista.
   *[other] Backup concluído com { $n } arquivos que não puderam ser copiados. Veja a lista.
}
diario-destino = Destino: { $destino }
diario-restaurando = { $n ->
    [one] Restaurando { $n } arquivo do backup de { $data }.
   *[other] Restaurando { $n } arquivos do backup de { $data }.
}
diario-restaurados = { $n ->
    [one] { $n } arquivo restaurado e conferido
   *[other] { $n } arquivos restaurados e conferidos
}; { $iguais ->
    [one] { $iguais } já estava igual.
   *[other] { $iguais } já estavam iguais.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } arquivo restaurado
   *[other] { $n } arquivos restaurados
}; { $falhas ->
    [one] { $falhas } não pôde ser restaurado.
   *[other] { $falhas } não puderam ser restaurados.
}
diario-teste-vazio = O backup ainda está vazio; não há o que testar.
diario-teste-ok = { $n ->
    [one] Teste de restauração aprovado: { $n } arquivo ({ $tamanho }) restaurado e conferido.
   *[other] Teste de restauração aprovado: { $n } arquivos ({ $tamanho }) restaurados e conferidos.
}
diario-teste-falhou = { $n ->
    [one] Teste de restauração com { $n } problema. Faça um backup completo novo neste destino.
   *[other] Teste de restauração com { $n } problemas. Faça um backup completo novo neste destino.
}
execucao-interrompido = Interrompido a pedido.
execucao-parcial = { $n ->
    [one] { $n } arquivo não pôde ser copiado.
   *[other] { $n } arquivos não puderam ser copiados.
}
restaurado-sufixo = restaurado

## Leia-me gravado em cada backup no destino
leia-me-arquivo = LEIA-ME.txt
leia-me =
    Backup feito pelo Tavori Backup (https://tavori-backup.example)

    Não altere, mova nem apague arquivos dentro desta pasta: o app usa as listas para
    saber o que já foi copiado e para voltar a qualquer data guardada.

    - atual/    a versão mais recente de cada arquivo, nas mesmas pastas do computador
    - versoes/  versões anteriores e arquivos apagados, pela data em que foram substituídos
    - indices/  a lista de cada backup, para restaurar como estava numa data

    Se o backup não for criptografado, os arquivos de atual/ e versoes/ abrem normalmente,
    mesmo sem o app. Se for criptografado (arquivos .tbk), só o Tavori Backup com a senha abre.

## Validação do plano
plano-sem-nome = Dê um nome ao plano.
plano-sem-origem = Escolha ao menos uma pasta para proteger.
plano-sem-destino = Escolha ao menos um destino.
plano-destinos-demais = Escolha no máximo 8 destinos.
plano-prazo-minimo = Guarde as versões por pelo menos 1 dia.
plano-prazo-maximo = Guarde as versões por no máximo 3650 dias.
plano-horario = Horário inválido.
plano-destino-dentro = O destino { $destino } fica dentro de uma pasta protegida. Escolha outro lugar.
plano-destino-igual = O destino não pode ser a mesma pasta que está sendo protegida.

## Você está protegido?
sit-nunca = Ainda não há nenhum backup completo deste plano.
sit-muito-antigo = O último backup foi há { $dias } dias.
sit-atrasado-dias = { $n ->
    [one] O último backup foi há { $n } dia — mais tempo do que o combinado.
   *[other] O último backup foi há { $n } dias — mais tempo do que o combinado.
}
sit-atrasado-horas = { $n ->
    [one] O último backup foi há { $n } hora — mais tempo do que o combinado.
   *[other] O último backup foi há { $n } horas — mais tempo do que o combinado.
}
sit-falhou = O último backup não terminou: { $mensagem }
sit-parcial = { $n ->
    [one] No último backup, { $n } arquivo não pôde ser copiado.
   *[other] No último backup, { $n } arquivos não puderam ser copiados.
}
sit-destino-ausente = O destino { $destino } não está conectado.
sit-um-destino = Há só um destino. Uma segunda cópia em outro lugar protege contra roubo, incêndio e ransomware.
sit-teste-falhou = O último teste de restauração encontrou problemas.
sit-teste-antigo = Faz mais de um mês que a restauração não é testada.
sit-sem-teste = A restauração ainda não foi testada.
sit-sem-teste-agora = A restauração ainda não foi testada. Teste agora.
sit-protegido = Protegido
sit-atencao = Precisa de atenção
sit-desprotegido = Desprotegido

## Agendador de Tarefas do Windows
agenda-descricao = Backup automático do plano "{ $plano }" (Tavori Backup).
agenda-recusou = o Agendador de Tarefas recusou: { $erro }
agenda-so-windows = O agendamento automático só funciona no Windows.

## Comandos do app
app-config-ler = Não consegui ler as configurações: { $erro }
app-config-salvar = Não consegui salvar as configurações: { $erro }
app-plano-sumiu = Este plano não existe mais.
app-crie-senha = Crie a senha do backup criptografado.
app-destino-sem-cripto = O backup que já existe neste destino não é criptografado. Escolha outro destino.
app-chave-guardar = Não consegui guardar a chave neste computador: { $erro }
app-agenda-falhou = O plano foi salvo, mas o agendamento automático falhou: { $erro }
app-nao-cripto = Este backup não é criptografado.
app-conecte-destino = Conecte um destino com o backup para conferir a senha.
app-ocupado = Espere terminar o que está em andamento.
app-sem-backup-destino = Ainda não há backup deste plano neste destino.
app-pasta-inexistente = Escolha uma pasta que exista.
app-disco = Disco { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = Este arquivo ou pasta não existe.
app-id-repetido = O identificador deste plano daria a mesma pasta de backup que o plano "{ $plano }". Escolha outro identificador.

## Pastas sugeridas
pasta-documentos = Documentos
pasta-imagens = Imagens
pasta-area-de-trabalho = Área de Trabalho
pasta-videos = Vídeos
pasta-musicas = Músicas
pasta-downloads = Downloads

## Avisos da execução agendada
aviso-sem-destino = O backup de "{ $plano }" não rodou: nenhum destino está conectado.
aviso-teste = O teste de restauração de "{ $plano }" encontrou problemas. Abra o app para ver.
aviso-atencao = O backup de "{ $plano }" precisa de atenção: { $mensagem }

## Linha de comando
cli-sobre = Tavori Backup: backups simples e conferidos.
cli-ajuda-fazer = Faz agora o backup de um plano.
cli-ajuda-listar = Lista os arquivos guardados em uma data.
cli-ajuda-restaurar = Restaura arquivos de um backup.
cli-ajuda-testar = Testa a restauração de uma amostra de arquivos.
cli-ajuda-idioma = Idioma das mensagens.
cli-ajuda-situacao = Mostra se cada plano está protegido.
cli-ajuda-destino = Pasta de destino.
cli-ajuda-plano = Nome do plano.
cli-ajuda-computador = Nome deste computador.
cli-ajuda-senha = Senha de um backup criptografado.
cli-ajuda-origens = Pastas a proteger.
cli-ajuda-excluir = Padrões de arquivos a deixar de fora.
cli-ajuda-dias = Por quantos dias guardar as versões anteriores.
cli-ajuda-json = Responde em JSON.
cli-ajuda-pasta = Pasta a listar.
cli-ajuda-data = Data do backup a usar.
cli-ajuda-item = Arquivo ou pasta a restaurar.
cli-ajuda-para = Pasta onde restaurar.
cli-ajuda-substituir = Substitui os arquivos que estiverem diferentes.
cli-ajuda-amostra = Quantos arquivos o teste restaura.
cli-feito = Pronto.
cli-feito-resumo = Pronto. Veja o resumo acima.
cli-pasta-arquivos = Pasta com arquivos
cli-criptografado = criptografado
cli-sem-cripto = sem criptografia
cli-linha-data = Backup desta data
cli-outro-nome = Salvo com outro nome.
cli-sem-planos = Ainda não há planos.
