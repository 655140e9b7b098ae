# Tavori Backup: screen texts (backup-telas.ftl)
# Texts in English (en).

## Title bar
tb-idioma = Language
tb-tema = Switch between light and dark theme
tb-minimizar = Minimize
tb-maximizar = Maximize
tb-fechar = Close

## Protection levels
nivel-protegido-titulo = You are protected
nivel-protegido-chip = Protected
nivel-atencao-titulo = Your backup needs attention
nivel-atencao-chip = Attention
nivel-desprotegido-titulo = Your files are unprotected
nivel-desprotegido-chip = Unprotected

## Destination kinds
tipo-disco = External drive or USB stick
tipo-rede = Network folder or NAS
tipo-nuvem = Cloud-synced folder

## Schedule
agenda-manual = Only when you ask
agenda-horas = { $n ->
    [one] Every hour
   *[other] Every { $n } hours
}
agenda-diaria = Every day at { $hora }

## Numbers and time
arquivos = { $n ->
    [one] { $num } file
   *[other] { $num } files
}
dias = { $n ->
    [one] { $n } day
   *[other] { $n } days
}
um-ano = 1 year
tempo-nunca = never
tempo-agora = just now

## Side rail
nav-protecao = Protection
nav-restaurar = Restore
nav-novo = New plan
nav-aria = Main navigation
sobre-versao = Version { $versao } · { $computador }

## Dashboard
painel-pergunta = Are you protected?
painel-protegido = { $arquivos } ({ $tamanho }) with a verified copy. No backup is an absolute guarantee: keep a second copy somewhere else too.
painel-atencao = Your backups exist, but something below needs you to keep them working.
painel-desprotegido = Without a recent, verified backup, a disk failure or ransomware could take your files.

## Welcome
boas-eyebrow = Welcome to Tavori Backup
boas-titulo = Let's protect your files
boas-lead = In a few steps you choose what to keep and where. Then Tavori Backup takes care of the rest on its own, checks every copy and tells you when something needs you.
boas-p1-t = Go back in time
boas-p1 = Changed or deleted files are kept for as long as you choose.
boas-p2-t = Verified copies
boas-p2 = Every copied file is read back and compared with the original.
boas-p3-t = Tested restores
boas-p3 = Once a week, a sample is restored to prove your backup really works.
boas-nota = Without encryption, your backup is kept in ordinary folders on the destination and can be opened even without Tavori Backup.
boas-rodape = It takes less than a minute. Nothing is copied until you confirm.
boas-criar = Create my first backup

## Plan card
plano-cripto = Encrypted
plano-editar-dica = Change folders, destination, schedule or retention
plano-editar = Edit
plano-testar = Test restore
plano-fazer = Back up now
senha-titulo = Password needed.
senha-texto = This backup is encrypted and its key is not stored on this computer. Enter the password to continue.
senha-placeholder = Backup password
senha-conferir = Confirm
metrica-ultimo = Last backup
metrica-protegido = Protected files
metrica-arquivos = { $n ->
    [one] file · { $tamanho }
   *[other] files · { $tamanho }
}
metrica-teste = Last test
metrica-teste-auto = Automatic test every week
metrica-teste-manual = Only when you ask
metrica-versoes = Previous versions
metrica-versoes-dica = How far back you can go
destino-livres = { $tamanho } free
destino-conectado = Connected
destino-nao-conectado = Not connected
plano-tirar-pergunta = Remove this plan? Backups already made stay on the destination.
plano-manter = Keep
plano-tirar-sim = Yes, remove
plano-tirar = Remove plan
plano-tirado = The plan { $nome } was removed.

## Plan wizard
passos = Plan steps
passo-1 = What to protect
passo-2 = Where to
passo-3 = When and how
passo-4 = Review
plano-padrao = My files
origem-titulo = What do you want to protect?
origem-lead = Choose the folders with the files you can't afford to lose. Everything inside them goes into the backup.
origem-outra = Another folder
origem-outra-dica = Pick one on this computer
origem-dialogo = Choose the folders to protect
origem-onedrive = Files that live only in the cloud (OneDrive and the like) are left out until they are downloaded to this computer.
destino-titulo = Where should the copy go?
destino-lead = Use an external drive, a network folder or a cloud-synced folder. A copy on the same disk as the originals won't survive that disk failing.
destino-livres-de = { $livre } free of { $total }
destino-outra = Somewhere else
destino-outra-dica = A drive, a network folder or a NAS
destino-dialogo = Choose where to keep the backup
quando-titulo = When should the backup run?
quando-lead = Each backup copies only what changed, so it can run often without getting in your way.
quando-diaria-t = Every day
quando-diaria = Once a day, at a time of your choice.
quando-horas-t = Several times a day
quando-horas = For files that change a lot during the day.
quando-manual-t = Only when I ask
quando-manual = You start the backup with the button, whenever you like.
quando-horario = Time
quando-intervalo = Interval
quando-sem-agenda = Automatic scheduling is not available on this computer: open Tavori Backup and start the backup with the button.
versoes-titulo = How long should previous versions be kept?
versoes-texto = When a file is changed or deleted, its previous version stays in the backup for this long.
versoes-aria = Retention of previous versions
extra-titulo = Security
cripto-t = Encrypt the backup.
cripto = Nobody can open the files on the destination without the password.
cripto-fixa = Encryption can't be changed once the plan has been created.
cripto-destino-novo = To turn it on now, choose a destination that holds no backup of this plan yet.
senha-campo = Password
senha-repita = Repeat the password
senha-curta = Use at least 8 characters. A long phrase is easier to remember and harder to guess.
senha-diferente = The two passwords don't match.
senha-aceite-t = I understand that without the password the files can't be recovered.
senha-aceite = Not even Tavori Backup can open the backup if the password is forgotten. Keep it somewhere safe.
teste-t = Test restoring every week.
teste = Once a week, after the backup, a sample of files is restored and verified.
revisar-titulo = All good?
revisar-nome = Plan name
revisar-pastas = Folders
revisar-destino = Destination
revisar-quando = When
revisar-versoes = Previous versions
revisar-cripto = Encryption
revisar-cripto-ligada = On
revisar-cripto-desligada = Off
revisar-teste = Restore test
revisar-teste-semana = Every week
revisar-teste-desligado = Only when you ask
revisar-primeiro = The first backup copies everything and may take a while. After that, only what changed is copied.
cancelar = Cancel
voltar = Back
pastas-escolhidas = { $n ->
    [one] { $n } folder chosen
   *[other] { $n } folders chosen
}
continuar = Continue
salvar-alteracoes = Save changes
salvar-primeiro = Save and run the first backup

## Backup or test in progress
rodando-backup = Backing up…
rodando-teste = Testing the restore…
rodando-erro = That didn't work
rodando-ok-backup = Backup complete
rodando-ok-teste = Restore tested and passed
rodando-avisos = Finished with warnings
rodando-amostra = Restoring a sample of files and checking each one…
preparando = Getting ready…
rodando-lendo = Looking for changes: { $arquivos } read
rodando-copiando = Copying { $feitos } of { $arquivos } · { $bytes } of { $total }
rodando-limpando = Deleting versions past their retention
rodando-continue = You can keep using your computer as usual.
teste-ok = Restored and verified: { $arquivos } ({ $tamanho }).
teste-falhou = Run a new backup to this destination and test again.
passo-a-passo = Step by step ({ $n })
rodando-nota = Every copied file is read back and compared with the original.
parar = Stop
parando = Stopping…
voltar-painel = Back to the dashboard
resumo-protegidos = { $n ->
    [one] { $num } file protected ({ $tamanho }).
   *[other] { $num } files protected ({ $tamanho }).
}
resumo-agora = This time: { $copiados } copied ({ $tamanho }), { $versoes } previous versions kept, { $apagados } deleted.
resumo-interrompido = The backup was stopped before the end.
resumo-ausentes = Folders not found: { $pastas }
resumo-problemas = { $n ->
    [one] { $num } file with a problem
   *[other] { $num } files with problems
}

## Restore
restaurar-eyebrow = Restore · { $data }
restaurar-fim = Files restored
restaurar-rodando = Restoring…
restaurar-onde = { $n ->
    [one] Where should the chosen item go?
   *[other] Where should the { $n } chosen items go?
}
restaurar-dialogo = Choose where to put the restored files
restaurar-pasta-t = In a folder of your choice
restaurar-pasta = Click to choose the folder.
recomendado = Recommended
restaurar-original-t = Where they came from
restaurar-original = Each file goes back to the folder it came from.
restaurar-subst-t = Replace different files.
restaurar-subst = If a file with the same name but other content already exists, it is replaced. Without this option, the restored file is put beside it with "(restored)" in its name.
restaurar-andamento = { $feitos } of { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } file restored ({ $tamanho }).
   *[other] { $num } files restored ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } was already identical and left as it was.
   *[other] { $num } were already identical and left as they were.
}
restaurar-renomeados = { $n ->
    [one] { $num } file was written with "(restored)" in its name so as not to replace the existing one.
   *[other] { $num } files were written with "(restored)" in their names so as not to replace the existing ones.
}
restaurar-falhas = { $n ->
    [one] { $num } file could not be restored
   *[other] { $num } files could not be restored
}
abrir-pasta = Open the folder
restaurar = Restore
restaurar-mais = Restore more files
restaurar-plano = Plan
restaurar-destino = Destination
nao-conectado = (not connected)
voltar-para = Go back to
mais-recente = Most recent
sem-backups = There are no backups on this destination yet.
lendo = Reading…
inicio = Top
procurar = Search by name
escolher-item = Choose { $nome }
nada-com-nome = No file with that name.
pasta-vazia = This folder is empty.
restaurar-nota = Tick files or whole folders. Nothing is replaced unless you ask.
desmarcar = Clear selection
restaurar-n = Restore ({ $n })
migalhas-aria = Folder path

## Sample data (browser only)
exemplo-plano = Office documents
exemplo-hd = External drive
exemplo-contratos = Contracts
exemplo-relatorios = Reports
exemplo-orcamento = Budget 2026.xlsx
exemplo-tcc = Thesis final version.docx
exemplo-relatorio = Report { $n }.pdf
exemplo-teste = Test folder
