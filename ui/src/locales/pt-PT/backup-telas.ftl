# Tavori Backup: textos dos ecrãs (backup-telas.ftl)
# Textos em português de Portugal (pt-PT).

## Barra de título
tb-idioma = Idioma
tb-tema = Alternar entre tema claro e escuro
tb-minimizar = Minimizar
tb-maximizar = Maximizar
tb-fechar = Fechar

## Níveis de proteção
nivel-protegido-titulo = Está protegido
nivel-protegido-chip = Protegido
nivel-atencao-titulo = A sua cópia de segurança precisa de atenção
nivel-atencao-chip = Atenção
nivel-desprotegido-titulo = Os seus ficheiros estão desprotegidos
nivel-desprotegido-chip = Desprotegido

## Tipos de destino
tipo-disco = Disco externo ou pen USB
tipo-rede = Pasta de rede ou NAS
tipo-nuvem = Pasta sincronizada com a nuvem

## Agendamento
agenda-manual = Só quando pedir
agenda-horas = { $n ->
    [one] De hora a hora
   *[other] De { $n } em { $n } horas
}
agenda-diaria = Todos os dias às { $hora }

## Números e tempo
arquivos = { $n ->
    [one] { $num } ficheiro
   *[other] { $num } ficheiros
}
dias = { $n ->
    [one] { $n } dia
   *[other] { $n } dias
}
um-ano = 1 ano
tempo-nunca = nunca
tempo-agora = há pouco

## Barra lateral
nav-protecao = Proteção
nav-restaurar = Restaurar
nav-novo = Novo plano
nav-aria = Navegação principal
sobre-versao = Versão { $versao } · { $computador }

## Painel
painel-pergunta = Está protegido?
painel-protegido = { $arquivos } ({ $tamanho }) com cópia verificada. Nenhuma cópia de segurança é uma garantia absoluta: guarde também uma segunda cópia noutro local.
painel-atencao = As cópias de segurança existem, mas há algo abaixo que precisa de si para continuarem a valer.
painel-desprotegido = Sem uma cópia recente e verificada, uma avaria do disco ou um ransomware leva os seus ficheiros.

## Boas-vindas
boas-eyebrow = Bem-vindo ao Tavori Backup
boas-titulo = Vamos proteger os seus ficheiros
boas-lead = Em poucos passos escolhe o que guardar e onde. Depois, o Tavori Backup trata do resto sozinho, verifica cada cópia e avisa quando algo precisar de si.
boas-p1-t = Volte atrás no tempo
boas-p1 = Os ficheiros alterados ou apagados ficam guardados durante o prazo que escolher.
boas-p2-t = Cópias verificadas
boas-p2 = Cada ficheiro copiado é lido de novo e comparado com o original.
boas-p3-t = Restauro testado
boas-p3 = Uma vez por semana, é restaurada uma amostra para provar que a cópia funciona mesmo.
boas-nota = Sem encriptação, a cópia fica em pastas normais no destino e pode ser aberta mesmo sem o Tavori Backup.
boas-rodape = Demora menos de um minuto. Nada é copiado antes de confirmar.
boas-criar = Criar a minha primeira cópia

## Cartão do plano
plano-cripto = Encriptado
plano-editar-dica = Alterar pastas, destino, horário ou prazo
plano-editar = Editar
plano-testar = Testar restauro
plano-fazer = Fazer cópia agora
senha-titulo = Palavra-passe necessária.
senha-texto = Esta cópia está encriptada e a respetiva chave não está guardada neste computador. Introduza a palavra-passe para continuar.
senha-placeholder = Palavra-passe da cópia
senha-conferir = Confirmar
metrica-ultimo = Última cópia
metrica-protegido = Ficheiros protegidos
metrica-arquivos = { $n ->
    [one] ficheiro · { $tamanho }
   *[other] ficheiros · { $tamanho }
}
metrica-teste = Último teste
metrica-teste-auto = Teste automático todas as semanas
metrica-teste-manual = Só quando pedir
metrica-versoes = Versões anteriores
metrica-versoes-dica = Prazo para voltar atrás no tempo
destino-livres = { $tamanho } livres
destino-conectado = Ligado
destino-nao-conectado = Não ligado
plano-tirar-pergunta = Remover este plano? As cópias já feitas ficam no destino.
plano-manter = Manter
plano-tirar-sim = Sim, remover
plano-tirar = Remover plano
plano-tirado = O plano { $nome } foi removido.

## Assistente do plano
passos = Passos do plano
passo-1 = O que proteger
passo-2 = Para onde
passo-3 = Quando e como
passo-4 = Rever
plano-padrao = Os meus ficheiros
origem-titulo = O que quer proteger?
origem-lead = Escolha as pastas com os ficheiros que não pode perder. Tudo o que estiver dentro delas entra na cópia.
origem-outra = Outra pasta
origem-outra-dica = Escolher no computador
origem-dialogo = Escolha as pastas a proteger
origem-onedrive = Os ficheiros que só existem na nuvem (OneDrive e semelhantes) ficam de fora enquanto não forem transferidos para este computador.
destino-titulo = Onde guardar a cópia?
destino-lead = Use um disco externo, uma pasta de rede ou uma pasta sincronizada com a nuvem. Uma cópia no mesmo disco dos originais não resiste a uma avaria desse disco.
destino-livres-de = { $livre } livres de { $total }
destino-outra = Outro local
destino-outra-dica = Um disco, uma pasta de rede ou um NAS
destino-dialogo = Escolha onde guardar a cópia
quando-titulo = Quando fazer a cópia?
quando-lead = Cada cópia só leva o que mudou, por isso pode correr muitas vezes sem incomodar.
quando-diaria-t = Todos os dias
quando-diaria = Uma vez por dia, à hora que escolher.
quando-horas-t = Várias vezes por dia
quando-horas = Para quem mexe muito nos ficheiros ao longo do dia.
quando-manual-t = Só quando eu pedir
quando-manual = Faz a cópia pelo botão, sempre que quiser.
quando-horario = Hora
quando-intervalo = Intervalo
quando-sem-agenda = O agendamento automático não está disponível neste computador: abra o Tavori Backup e faça a cópia pelo botão.
versoes-titulo = Durante quanto tempo guardar versões anteriores?
versoes-texto = Quando um ficheiro é alterado ou apagado, a versão anterior fica guardada durante este prazo.
versoes-aria = Prazo das versões anteriores
extra-titulo = Segurança
cripto-t = Encriptar a cópia.
cripto = Ninguém consegue abrir os ficheiros no destino sem a palavra-passe.
cripto-fixa = A encriptação não pode ser alterada depois de o plano ser criado.
cripto-destino-novo = Para a ativar agora, escolha um destino que ainda não tenha cópias deste plano.
senha-campo = Palavra-passe
senha-repita = Repita a palavra-passe
senha-curta = Use pelo menos 8 caracteres. Uma frase longa é mais fácil de memorizar e mais difícil de adivinhar.
senha-diferente = As duas palavras-passe não coincidem.
senha-aceite-t = Compreendo que, sem a palavra-passe, não há forma de recuperar os ficheiros.
senha-aceite = Nem o Tavori Backup consegue abrir a cópia se a palavra-passe for esquecida. Guarde-a num local seguro.
teste-t = Testar o restauro todas as semanas.
teste = Uma vez por semana, depois da cópia, é restaurada e verificada uma amostra de ficheiros.
revisar-titulo = Está tudo bem?
revisar-nome = Nome do plano
revisar-pastas = Pastas
revisar-destino = Destino
revisar-quando = Quando
revisar-versoes = Versões anteriores
revisar-cripto = Encriptação
revisar-cripto-ligada = Ativada
revisar-cripto-desligada = Desativada
revisar-teste = Teste de restauro
revisar-teste-semana = Todas as semanas
revisar-teste-desligado = Só quando pedir
revisar-primeiro = A primeira cópia leva tudo e pode demorar algum tempo. As seguintes só levam o que mudou.
cancelar = Cancelar
voltar = Voltar
pastas-escolhidas = { $n ->
    [one] { $n } pasta escolhida
   *[other] { $n } pastas escolhidas
}
continuar = Continuar
salvar-alteracoes = Guardar alterações
salvar-primeiro = Guardar e fazer a primeira cópia

## Cópia ou teste em curso
rodando-backup = A fazer a cópia…
rodando-teste = A testar o restauro…
rodando-erro = Não correu bem
rodando-ok-backup = Cópia concluída
rodando-ok-teste = Restauro testado e aprovado
rodando-avisos = Terminou com avisos
rodando-amostra = A restaurar uma amostra de ficheiros e a verificar cada um…
preparando = A preparar…
rodando-lendo = À procura do que mudou: { $arquivos } lidos
rodando-copiando = A copiar { $feitos } de { $arquivos } · { $bytes } de { $total }
rodando-limpando = A apagar versões que passaram do prazo
rodando-continue = Pode continuar a usar o computador normalmente.
teste-ok = Restaurados e verificados: { $arquivos } ({ $tamanho }).
teste-falhou = Faça uma nova cópia para este destino e volte a testar.
passo-a-passo = Passo a passo ({ $n })
rodando-nota = Cada ficheiro copiado é lido de novo e comparado com o original.
parar = Parar
parando = A parar…
voltar-painel = Voltar ao painel
resumo-protegidos = { $n ->
    [one] { $num } ficheiro protegido ({ $tamanho }).
   *[other] { $num } ficheiros protegidos ({ $tamanho }).
}
resumo-agora = Desta vez: { $copiados } copiados ({ $tamanho }), { $versoes } versões anteriores guardadas, { $apagados } apagados.
resumo-interrompido = A cópia foi interrompida antes do fim.
resumo-ausentes = Pastas não encontradas: { $pastas }
resumo-problemas = { $n ->
    [one] { $num } ficheiro com problemas
   *[other] { $num } ficheiros com problemas
}

## Restauro
restaurar-eyebrow = Restaurar · { $data }
restaurar-fim = Ficheiros restaurados
restaurar-rodando = A restaurar…
restaurar-onde = { $n ->
    [one] Onde colocar o item escolhido?
   *[other] Onde colocar os { $n } itens escolhidos?
}
restaurar-dialogo = Escolha onde colocar os ficheiros restaurados
restaurar-pasta-t = Numa pasta à escolha
restaurar-pasta = Clique para escolher a pasta.
recomendado = Recomendado
restaurar-original-t = No local de origem
restaurar-original = Cada ficheiro volta para a pasta de onde veio.
restaurar-subst-t = Substituir ficheiros diferentes.
restaurar-subst = Se já existir um ficheiro com o mesmo nome e outro conteúdo, é substituído. Sem esta opção, o restaurado fica ao lado, com "(restaurado)" no nome.
restaurar-andamento = { $feitos } de { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } ficheiro restaurado ({ $tamanho }).
   *[other] { $num } ficheiros restaurados ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } já estava igual e ficou como estava.
   *[other] { $num } já estavam iguais e ficaram como estavam.
}
restaurar-renomeados = { $n ->
    [one] { $num } ficheiro foi gravado com "(restaurado)" no nome para não substituir o que já existia.
   *[other] { $num } ficheiros foram gravados com "(restaurado)" no nome para não substituir o que já existia.
}
restaurar-falhas = { $n ->
    [one] { $num } ficheiro não pôde ser restaurado
   *[other] { $num } ficheiros não puderam ser restaurados
}
abrir-pasta = Abrir a pasta
restaurar = Restaurar
restaurar-mais = Restaurar mais ficheiros
restaurar-plano = Plano
restaurar-destino = Destino
nao-conectado = (não ligado)
voltar-para = Voltar a
mais-recente = Mais recente
sem-backups = Ainda não há cópias neste destino.
lendo = A ler…
inicio = Início
procurar = Procurar pelo nome
escolher-item = Escolher { $nome }
nada-com-nome = Nenhum ficheiro com esse nome.
pasta-vazia = Esta pasta está vazia.
restaurar-nota = Marque ficheiros ou pastas inteiras. Nada é substituído sem o seu pedido.
desmarcar = Desmarcar tudo
restaurar-n = Restaurar ({ $n })
migalhas-aria = Caminho da pasta

## Dados de exemplo (só no navegador)
exemplo-plano = Documentos do escritório
exemplo-hd = Disco externo
exemplo-contratos = Contratos
exemplo-relatorios = Relatórios
exemplo-orcamento = Orçamento 2026.xlsx
exemplo-tcc = Tese versão final.docx
exemplo-relatorio = Relatório { $n }.pdf
exemplo-teste = Pasta de teste
