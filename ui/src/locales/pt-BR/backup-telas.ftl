# Tavori Backup: textos das telas (backup-telas.ftl)
# Textos em português do Brasil (pt-BR), o idioma de referência.
# Todo id deste arquivo precisa existir nos outros oito idiomas, na mesma ordem e com os mesmos argumentos.
# Uma contagem chega em dois argumentos: $n, o número puro, que só escolhe entre singular e plural,
# e $num, o mesmo número já formatado, que é o que aparece no texto.

## Barra de título
tb-idioma = Idioma
tb-tema = Alternar tema claro e escuro
tb-minimizar = Minimizar
tb-maximizar = Maximizar
tb-fechar = Fechar

## Níveis de proteção
nivel-protegido-titulo = Você está protegido
nivel-protegido-chip = Protegido
nivel-atencao-titulo = Seu backup precisa de atenção
nivel-atencao-chip = Atenção
nivel-desprotegido-titulo = Seus arquivos estão desprotegidos
nivel-desprotegido-chip = Desprotegido

## Tipos de destino
tipo-disco = Disco externo ou pendrive
tipo-rede = Pasta de rede ou NAS
tipo-nuvem = Pasta sincronizada com a nuvem

## Agenda
agenda-manual = Só quando você pedir
agenda-horas = { $n ->
    [one] A cada hora
   *[other] A cada { $n } horas
}
agenda-diaria = Todo dia às { $hora }

## Números e tempo
arquivos = { $n ->
    [one] { $num } arquivo
   *[other] { $num } arquivos
}
dias = { $n ->
    [one] { $n } dia
   *[other] { $n } dias
}
um-ano = 1 ano
tempo-nunca = nunca
tempo-agora = agora há pouco

## Barra lateral
nav-protecao = Proteção
nav-restaurar = Restaurar
nav-novo = Novo plano
nav-aria = Navegação principal
sobre-versao = Versão { $versao } · { $computador }

## Painel
painel-pergunta = Você está protegido?
painel-protegido = { $arquivos } ({ $tamanho }) com cópia conferida. Nenhum backup é garantia absoluta: mantenha também uma segunda cópia em outro lugar.
painel-atencao = Os backups existem, mas algo abaixo precisa de você para continuar valendo.
painel-desprotegido = Sem um backup recente e conferido, uma falha no disco ou um ransomware leva seus arquivos.

## Boas-vindas
boas-eyebrow = Bem-vindo ao Tavori Backup
boas-titulo = Vamos proteger seus arquivos
boas-lead = Em poucos passos você escolhe o que guardar e onde. Depois o Tavori Backup faz o resto sozinho, confere cada cópia e avisa quando algo precisa de você.
boas-p1-t = Volte no tempo
boas-p1 = Arquivos alterados ou apagados ficam guardados pelo prazo que você escolher.
boas-p2-t = Cópias conferidas
boas-p2 = Cada arquivo copiado é lido de volta e comparado com o original.
boas-p3-t = Restauração testada
boas-p3 = Uma vez por semana, uma amostra é restaurada para provar que o backup funciona de verdade.
boas-nota = Sem criptografia, o backup fica em pastas comuns no destino e pode ser aberto mesmo sem o Tavori Backup.
boas-rodape = Leva menos de um minuto. Nada é copiado antes de você confirmar.
boas-criar = Criar meu primeiro backup

## Cartão do plano
plano-cripto = Criptografado
plano-editar-dica = Mudar pastas, destino, horário ou prazo
plano-editar = Editar
plano-testar = Testar restauração
plano-fazer = Fazer backup agora
senha-titulo = Senha necessária.
senha-texto = Este backup é criptografado e a chave dele não está guardada neste computador. Digite a senha para continuar.
senha-placeholder = Senha do backup
senha-conferir = Confirmar
metrica-ultimo = Último backup
metrica-protegido = Arquivos protegidos
metrica-arquivos = { $n ->
    [one] arquivo · { $tamanho }
   *[other] arquivos · { $tamanho }
}
metrica-teste = Último teste
metrica-teste-auto = Teste automático toda semana
metrica-teste-manual = Só quando você pedir
metrica-versoes = Versões anteriores
metrica-versoes-dica = Prazo para voltar no tempo
destino-livres = { $tamanho } livres
destino-conectado = Conectado
destino-nao-conectado = Não conectado
plano-tirar-pergunta = Tirar este plano? Os backups já feitos continuam no destino.
plano-manter = Manter
plano-tirar-sim = Sim, tirar
plano-tirar = Tirar plano
plano-tirado = O plano { $nome } foi tirado.

## Assistente do plano
passos = Etapas do plano
passo-1 = O que proteger
passo-2 = Para onde
passo-3 = Quando e como
passo-4 = Revisar
plano-padrao = Meus arquivos
origem-titulo = O que você quer proteger?
origem-lead = Escolha as pastas com os arquivos que você não pode perder. Tudo o que estiver dentro delas entra no backup.
origem-outra = Outra pasta
origem-outra-dica = Escolher no computador
origem-dialogo = Escolha as pastas para proteger
origem-onedrive = Arquivos que estão só na nuvem (OneDrive e parecidos) ficam de fora enquanto não forem baixados para este computador.
destino-titulo = Onde guardar a cópia?
destino-lead = Use um disco externo, uma pasta de rede ou uma pasta sincronizada com a nuvem. Uma cópia no mesmo disco dos originais não resiste a uma falha desse disco.
destino-livres-de = { $livre } livres de { $total }
destino-outra = Outro lugar
destino-outra-dica = Um disco, uma pasta de rede ou um NAS
destino-dialogo = Escolha onde guardar o backup
quando-titulo = Quando fazer o backup?
quando-lead = Cada backup copia só o que mudou, por isso pode rodar com frequência sem atrapalhar.
quando-diaria-t = Todo dia
quando-diaria = Uma vez por dia, no horário que você escolher.
quando-horas-t = Várias vezes ao dia
quando-horas = Para quem mexe muito nos arquivos ao longo do dia.
quando-manual-t = Só quando eu pedir
quando-manual = Você faz o backup pelo botão, quando quiser.
quando-horario = Horário
quando-intervalo = Intervalo
quando-sem-agenda = O agendamento automático não está disponível neste computador: abra o Tavori Backup e faça o backup pelo botão.
versoes-titulo = Por quanto tempo guardar versões anteriores?
versoes-texto = Quando um arquivo é alterado ou apagado, a versão anterior continua guardada por esse prazo.
versoes-aria = Prazo das versões anteriores
extra-titulo = Segurança
cripto-t = Criptografar o backup.
cripto = Ninguém consegue abrir os arquivos no destino sem a senha.
cripto-fixa = A criptografia não pode ser mudada depois que o plano foi criado.
cripto-destino-novo = Para ligar agora, escolha um destino que ainda não tenha backup deste plano.
senha-campo = Senha
senha-repita = Repita a senha
senha-curta = Use pelo menos 8 caracteres. Uma frase longa é mais fácil de lembrar e mais difícil de adivinhar.
senha-diferente = As duas senhas não são iguais.
senha-aceite-t = Entendi que sem a senha não há como recuperar os arquivos.
senha-aceite = Nem o Tavori Backup consegue abrir o backup se a senha for esquecida. Guarde-a em um lugar seguro.
teste-t = Testar a restauração toda semana.
teste = Uma vez por semana, depois do backup, uma amostra de arquivos é restaurada e conferida.
revisar-titulo = Tudo certo?
revisar-nome = Nome do plano
revisar-pastas = Pastas
revisar-destino = Destino
revisar-quando = Quando
revisar-versoes = Versões anteriores
revisar-cripto = Criptografia
revisar-cripto-ligada = Ligada
revisar-cripto-desligada = Desligada
revisar-teste = Teste de restauração
revisar-teste-semana = Toda semana
revisar-teste-desligado = Só quando você pedir
revisar-primeiro = O primeiro backup copia tudo e pode demorar um pouco. Os seguintes copiam só o que mudou.
cancelar = Cancelar
voltar = Voltar
pastas-escolhidas = { $n ->
    [one] { $n } pasta escolhida
   *[other] { $n } pastas escolhidas
}
continuar = Continuar
salvar-alteracoes = Salvar alterações
salvar-primeiro = Salvar e fazer o primeiro backup

## Backup ou teste em andamento
rodando-backup = Fazendo o backup…
rodando-teste = Testando a restauração…
rodando-erro = Não deu certo
rodando-ok-backup = Backup concluído
rodando-ok-teste = Restauração testada e aprovada
rodando-avisos = Terminou com avisos
rodando-amostra = Restaurando uma amostra de arquivos e conferindo cada um…
preparando = Preparando…
rodando-lendo = Procurando o que mudou: { $arquivos } lidos
rodando-copiando = Copiando { $feitos } de { $arquivos } · { $bytes } de { $total }
rodando-limpando = Apagando versões que passaram do prazo
rodando-continue = Pode continuar usando o computador normalmente.
teste-ok = Restaurados e conferidos: { $arquivos } ({ $tamanho }).
teste-falhou = Faça um novo backup deste destino e teste de novo.
passo-a-passo = Passo a passo ({ $n })
rodando-nota = Cada arquivo copiado é lido de volta e comparado com o original.
parar = Parar
parando = Parando…
voltar-painel = Voltar ao painel
resumo-protegidos = { $n ->
    [one] { $num } arquivo protegido ({ $tamanho }).
   *[other] { $num } arquivos protegidos ({ $tamanho }).
}
resumo-agora = Desta vez: { $copiados } copiados ({ $tamanho }), { $versoes } versões anteriores guardadas, { $apagados } apagados.
resumo-interrompido = O backup foi interrompido antes do fim.
resumo-ausentes = Pastas não encontradas: { $pastas }
resumo-problemas = { $n ->
    [one] { $num } arquivo com problema
   *[other] { $num } arquivos com problema
}

## Restauração
restaurar-eyebrow = Restaurar · { $data }
restaurar-fim = Arquivos restaurados
restaurar-rodando = Restaurando…
restaurar-onde = { $n ->
    [one] Onde colocar o item escolhido?
   *[other] Onde colocar os { $n } itens escolhidos?
}
restaurar-dialogo = Escolha onde colocar os arquivos restaurados
restaurar-pasta-t = Em uma pasta escolhida
restaurar-pasta = Clique para escolher a pasta.
recomendado = Recomendado
restaurar-original-t = No lugar de origem
restaurar-original = Cada arquivo volta para a pasta de onde veio.
restaurar-subst-t = Substituir arquivos diferentes.
restaurar-subst = Se já existir um arquivo com o mesmo nome e outro conteúdo, ele é substituído. Sem esta opção, o restaurado fica ao lado, com "(restaurado)" no nome.
restaurar-andamento = { $feitos } de { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } arquivo restaurado ({ $tamanho }).
   *[other] { $num } arquivos restaurados ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } já estava igual e ficou como estava.
   *[other] { $num } já estavam iguais e ficaram como estavam.
}
restaurar-renomeados = { $n ->
    [one] { $num } arquivo foi gravado com "(restaurado)" no nome para não substituir o que já existia.
   *[other] { $num } arquivos foram gravados com "(restaurado)" no nome para não substituir o que já existia.
}
restaurar-falhas = { $n ->
    [one] { $num } arquivo não pôde ser restaurado
   *[other] { $num } arquivos não puderam ser restaurados
}
abrir-pasta = Abrir a pasta
restaurar = Restaurar
restaurar-mais = Restaurar mais arquivos
restaurar-plano = Plano
restaurar-destino = Destino
nao-conectado = (não conectado)
voltar-para = Voltar para
mais-recente = Mais recente
sem-backups = Ainda não há backups neste destino.
lendo = Lendo…
inicio = Início
procurar = Procurar pelo nome
escolher-item = Escolher { $nome }
nada-com-nome = Nenhum arquivo com esse nome.
pasta-vazia = Esta pasta está vazia.
restaurar-nota = Marque arquivos ou pastas inteiras. Nada é substituído sem você pedir.
desmarcar = Desmarcar tudo
restaurar-n = Restaurar ({ $n })
migalhas-aria = Caminho da pasta

## Dados de exemplo (só no navegador)
exemplo-plano = Documentos do escritório
exemplo-hd = HD externo
exemplo-contratos = Contratos
exemplo-relatorios = Relatórios
exemplo-orcamento = Orçamento 2026.xlsx
exemplo-tcc = TCC versão final.docx
exemplo-relatorio = Relatório { $n }.pdf
exemplo-teste = Pasta de teste
