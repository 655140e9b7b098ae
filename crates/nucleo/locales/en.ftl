# Tavori Backup
# Messages in English (en).

## Backup errors
erro-destino-ausente = The destination { $destino } is not connected or does not exist.
erro-senha-necessaria = This backup is encrypted. Please enter the password.
erro-senha-errada = This password does not open this backup.
erro-em-andamento = A backup of this plan is already running.
erro-destino-inexistente = The destination does not exist.
erro-sem-backup-em = There is no Tavori Backup backup in { $pasta }.
erro-descricao-danificada = The backup description in { $pasta } is damaged: { $erro }
erro-versao-nova = This backup was made by a newer version of Tavori Backup. Please update the app.
erro-lista-danificada = The backup's file list is damaged: { $erro }
erro-data-sumiu = The backup from { $data } no longer exists.
erro-lista-data-danificada = The file list of the backup from { $data } is damaged: { $erro }
erro-copia-nao-confere = the written copy does not match the original (different SHA-256)
erro-nada-restaurar = There is nothing to restore with this selection.
erro-restaurar-dentro = Choose a folder outside the backup to restore to.
erro-guardado-nao-confere = the stored file does not match the original (different SHA-256); it may have been damaged on the destination
erro-cifrar = encryption failed
erro-sal = invalid salt
erro-cifrado-incompleto = incomplete encrypted file
erro-nao-e-tbk = not a Tavori Backup file
erro-cifrado-danificado = damaged encrypted file or wrong password
erro-leitura-fim = read past the end of the file

## Problems with one file (shown after the file's name)
prob-nao-leu = could not be read: { $erro }
prob-so-nuvem = is only in the cloud (not downloaded to this computer)
prob-versao-anterior = could not keep the previous version: { $erro }
prob-apagado = could not keep the deleted file: { $erro }
prob-aberto = is open in another program and could not be read (close that program and run the backup again)
prob-sem-permissao = no permission to read it
prob-sem-espaco = the destination ran out of space
prob-nome-longo-cifrado = the file name is too long to be stored encrypted (give the file a shorter name)
prob-sumiu = was deleted or moved during the backup
prob-nao-conferiu = the copy failed verification: { $erro }
prob-versao-fora = this version is no longer in the backup (it was past the retention period or was deleted from the destination)
prob-nao-achou = the file was not found on the destination
prob-nome-invalido = the file name is not valid text, so the file cannot be stored (rename the file)
prob-nome-caixa = another file with the same name, differing only in upper and lower case, already takes this place on the destination, which does not tell them apart
prob-registro-alheio = the change log did not belong to this backup's estado.json and was not applied; it was kept aside as { $arquivo }

## Journal of the backup, the restore and the restore test; run summary
diario-lendo = { $n ->
    [one] Reading { $n } selected folder.
   *[other] Reading { $n } selected folders.
}
diario-origem-sumiu = The folder { $pasta } was not found. Whatever was already backed up from it stays in the backup.
diario-comparar = { $vistos ->
    [one] { $vistos } file found
   *[other] { $vistos } files found
}; { $novos ->
    [one] { $novos } new or changed
   *[other] { $novos } new or changed
} ({ $tamanho }); { $sumidos ->
    [one] { $sumidos } deleted
   *[other] { $sumidos } deleted
} since the last backup.
diario-prazo = { $dias ->
    [one] Retention of { $dias } day
   *[other] Retention of { $dias } days
}: removed { $versoes } old version folder(s) and { $listas } backup list(s).
diario-interrompido = { $n ->
    [one] Backup stopped at your request. { $n } file copied so far remains in the backup.
   *[other] Backup stopped at your request. { $n } files copied so far remain in the backup.
}
diario-concluido = Backup complete: { $arquivos ->
    [one] { $arquivos } file protected
   *[other] { $arquivos } files protected
}, { $copiados ->
    [one] { $copiados } copied this time
   *[other] { $copiados } copied this time
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Backup finished, but { $n } file could not be copied. See the list.
   *[other] Backup finished, but { $n } files could not be copied. See the list.
}
diario-destino = Destination: { $destino }
diario-restaurando = { $n ->
    [one] Restoring { $n } file from the backup of { $data }.
   *[other] Restoring { $n } files from the backup of { $data }.
}
diario-restaurados = { $n ->
    [one] { $n } file restored and verified
   *[other] { $n } files restored and verified
}; { $iguais ->
    [one] { $iguais } was already identical.
   *[other] { $iguais } were already identical.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } file restored
   *[other] { $n } files restored
}; { $falhas ->
    [one] { $falhas } could not be restored.
   *[other] { $falhas } could not be restored.
}
diario-teste-vazio = The backup is still empty; there is nothing to test.
diario-teste-ok = { $n ->
    [one] Restore test passed: { $n } file ({ $tamanho }) restored and verified.
   *[other] Restore test passed: { $n } files ({ $tamanho }) restored and verified.
}
diario-teste-falhou = { $n ->
    [one] The restore test found { $n } problem. Make a new full backup on this destination.
   *[other] The restore test found { $n } problems. Make a new full backup on this destination.
}
execucao-interrompido = Stopped at your request.
execucao-parcial = { $n ->
    [one] { $n } file could not be copied.
   *[other] { $n } files could not be copied.
}
restaurado-sufixo = restored

## Read-me written into each backup on the destination
leia-me-arquivo = README.txt
leia-me =
    Backup made by Tavori Backup (https://tavori-backup.example)

    Do not change, move or delete files inside this folder: the app uses the lists to
    know what has already been copied and to go back to any saved date.

    - atual/    the latest version of each file, in the same folders as on the computer
    - versoes/  previous versions and deleted files, by the date they were replaced
    - indices/  the list of each backup, to restore things as they were on a given date

    If the backup is not encrypted, the files in atual/ and versoes/ open normally,
    even without the app. If it is encrypted (.tbk files), only Tavori Backup with the password can open them.

## Plan validation
plano-sem-nome = Give the plan a name.
plano-sem-origem = Choose at least one folder to protect.
plano-sem-destino = Choose at least one destination.
plano-destinos-demais = Choose no more than 8 destinations.
plano-prazo-minimo = Keep versions for at least 1 day.
plano-prazo-maximo = Keep versions for no more than 3650 days.
plano-horario = Invalid time.
plano-destino-dentro = The destination { $destino } is inside a protected folder. Choose another location.
plano-destino-igual = The destination cannot be the same folder that is being protected.

## Are you protected?
sit-nunca = There is no complete backup of this plan yet.
sit-muito-antigo = The last backup was { $dias } days ago.
sit-atrasado-dias = { $n ->
    [one] The last backup was { $n } day ago — longer than planned.
   *[other] The last backup was { $n } days ago — longer than planned.
}
sit-atrasado-horas = { $n ->
    [one] The last backup was { $n } hour ago — longer than planned.
   *[other] The last backup was { $n } hours ago — longer than planned.
}
sit-falhou = The last backup did not finish: { $mensagem }
sit-parcial = { $n ->
    [one] In the last backup, { $n } file could not be copied.
   *[other] In the last backup, { $n } files could not be copied.
}
sit-destino-ausente = The destination { $destino } is not connected.
sit-um-destino = There is only one destination. A second copy somewhere else protects you against theft, fire and ransomware.
sit-teste-falhou = The last restore test found problems.
sit-teste-antigo = The restore has not been tested for more than a month.
sit-sem-teste = The restore has not been tested yet.
sit-sem-teste-agora = The restore has not been tested yet. Test it now.
sit-protegido = Protected
sit-atencao = Needs attention
sit-desprotegido = Not protected

## Windows Task Scheduler
agenda-descricao = Automatic backup of the plan "{ $plano }" (Tavori Backup).
agenda-recusou = the Task Scheduler refused the task: { $erro }
agenda-so-windows = Automatic scheduling only works on Windows.

## Application commands
app-config-ler = Could not read the settings: { $erro }
app-config-salvar = Could not save the settings: { $erro }
app-plano-sumiu = This plan no longer exists.
app-crie-senha = Create a password for the encrypted backup.
app-destino-sem-cripto = The backup that already exists on this destination is not encrypted. Choose another destination.
app-chave-guardar = Could not store the key on this computer: { $erro }
app-agenda-falhou = The plan was saved, but automatic scheduling failed: { $erro }
app-nao-cripto = This backup is not encrypted.
app-conecte-destino = Connect a destination that holds the backup to check the password.
app-ocupado = Wait until the current task has finished.
app-sem-backup-destino = There is no backup of this plan on this destination yet.
app-pasta-inexistente = Choose a folder that exists.
app-disco = Drive { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = This file or folder does not exist.
app-id-repetido = This plan's identifier would share its backup folder with the plan "{ $plano }". Choose another identifier.

## Suggested folders
pasta-documentos = Documents
pasta-imagens = Pictures
pasta-area-de-trabalho = Desktop
pasta-videos = Videos
pasta-musicas = Music
pasta-downloads = Downloads

## Notifications of the scheduled run
aviso-sem-destino = The backup of "{ $plano }" did not run: no destination is connected.
aviso-teste = The restore test of "{ $plano }" found problems. Open the app to see them.
aviso-atencao = The backup of "{ $plano }" needs attention: { $mensagem }

## Command line
cli-sobre = Tavori Backup: simple, verified backups.
cli-ajuda-fazer = Run a backup of a plan now.
cli-ajuda-listar = List the files stored on a given date.
cli-ajuda-restaurar = Restore files from a backup.
cli-ajuda-testar = Test restoring a sample of files.
cli-ajuda-idioma = Language of the messages.
cli-ajuda-situacao = Show whether each plan is protected.
cli-ajuda-destino = Destination folder.
cli-ajuda-plano = Name of the plan.
cli-ajuda-computador = Name of this computer.
cli-ajuda-senha = Password of an encrypted backup.
cli-ajuda-origens = Folders to protect.
cli-ajuda-excluir = Patterns of files to leave out.
cli-ajuda-dias = Number of days to keep previous versions.
cli-ajuda-json = Answer in JSON.
cli-ajuda-pasta = Folder to list.
cli-ajuda-data = Date of the backup to use.
cli-ajuda-item = File or folder to restore.
cli-ajuda-para = Folder to restore into.
cli-ajuda-substituir = Replace files that differ.
cli-ajuda-amostra = How many files the test restores.
cli-feito = Done.
cli-feito-resumo = Done. See the summary above.
cli-pasta-arquivos = Folder with files
cli-criptografado = encrypted
cli-sem-cripto = not encrypted
cli-linha-data = Backup from this date
cli-outro-nome = Saved under another name.
cli-sem-planos = There are no plans yet.
