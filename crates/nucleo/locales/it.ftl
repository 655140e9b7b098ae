# Tavori Backup
# Messaggi in italiano (it).

## Errori del backup
erro-destino-ausente = La destinazione { $destino } non è collegata o non esiste.
erro-senha-necessaria = Questo backup è crittografato. Inserisci la password.
erro-senha-errada = Questa password non apre il backup.
erro-em-andamento = È già in corso un backup di questo piano.
erro-destino-inexistente = Destinazione inesistente.
erro-sem-backup-em = In { $pasta } non c’è nessun backup di Tavori Backup.
erro-descricao-danificada = La descrizione del backup in { $pasta } è danneggiata: { $erro }
erro-versao-nova = Questo backup è stato creato da una versione più recente di Tavori Backup. Aggiorna l’app.
erro-lista-danificada = L’elenco del backup è danneggiato: { $erro }
erro-data-sumiu = Il backup del { $data } non esiste più.
erro-lista-data-danificada = L’elenco del backup del { $data } è danneggiato: { $erro }
erro-copia-nao-confere = la copia scritta non corrisponde all’originale (SHA-256 diverso)
erro-nada-restaurar = Non c’è niente da ripristinare con questa selezione.
erro-restaurar-dentro = Per il ripristino scegli una cartella esterna al backup.
erro-guardado-nao-confere = il file salvato non corrisponde all’originale (SHA-256 diverso); potrebbe essersi danneggiato nella destinazione
erro-cifrar = crittografia non riuscita
erro-sal = salt non valido
erro-cifrado-incompleto = file crittografato incompleto
erro-nao-e-tbk = non è un file di Tavori Backup
erro-cifrado-danificado = file crittografato danneggiato o password errata
erro-leitura-fim = lettura oltre la fine del file

## Problemi con un file (mostrati dopo il nome del file)
prob-nao-leu = impossibile leggerlo: { $erro }
prob-so-nuvem = è solo nel cloud (non è stato scaricato su questo computer)
prob-versao-anterior = impossibile conservare la versione precedente: { $erro }
prob-apagado = impossibile conservare il file eliminato: { $erro }
prob-aberto = è aperto in un altro programma e non è stato possibile leggerlo (chiudi il programma ed esegui di nuovo il backup)
prob-sem-permissao = manca l’autorizzazione alla lettura
prob-sem-espaco = la destinazione ha esaurito lo spazio
prob-nome-longo-cifrado = il nome del file è troppo lungo per essere salvato cifrato (dai al file un nome più corto)
prob-sumiu = è stato eliminato o spostato durante il backup
prob-nao-conferiu = la verifica della copia non è riuscita: { $erro }
prob-versao-fora = questa versione non è più nel backup (il periodo di conservazione è scaduto oppure è stata eliminata dalla destinazione)
prob-nao-achou = il file non è stato trovato nella destinazione
prob-nome-invalido = il nome del file non è un testo valido, quindi il file non può essere salvato (rinomina il file)
prob-nome-caixa = un altro file con lo stesso nome, che differisce solo per maiuscole e minuscole, occupa già questo posto nella destinazione, che non le distingue
prob-registro-alheio = il registro delle modifiche non corrispondeva al file estado.json di questo backup e non è stato applicato; è stato messo da parte come { $arquivo }

## Registro del backup, del ripristino e del test; riepilogo dell’esecuzione
diario-lendo = { $n ->
    [one] Lettura di { $n } cartella scelta.
   *[other] Lettura di { $n } cartelle scelte.
}
diario-origem-sumiu = La cartella { $pasta } non è stata trovata. Quanto ne era già stato salvato resta nel backup.
diario-comparar = { $vistos ->
    [one] { $vistos } file trovato
   *[other] { $vistos } file trovati
}; { $novos ->
    [one] { $novos } nuovo o modificato
   *[other] { $novos } nuovi o modificati
} ({ $tamanho }); { $sumidos ->
    [one] { $sumidos } eliminato
   *[other] { $sumidos } eliminati
} dall’ultimo backup.
diario-prazo = { $dias ->
    [one] Conservazione di { $dias } giorno
   *[other] Conservazione di { $dias } giorni
}. Cartelle di vecchie versioni rimosse: { $versoes }; elenchi rimossi: { $listas }.
diario-interrompido = { $n ->
    [one] Backup interrotto su richiesta. { $n } file copiato finora resta salvato.
   *[other] Backup interrotto su richiesta. { $n } file copiati finora restano salvati.
}
diario-concluido = Backup completato: { $arquivos ->
    [one] { $arquivos } file protetto
   *[other] { $arquivos } file protetti
}, { $copiados ->
    [one] { $copiados } copiato in questa esecuzione
   *[other] { $copiados } copiati in questa esecuzione
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Backup completato, ma non è stato possibile copiare { $n } file. Consulta l’elenco.
   *[other] Backup completato, ma non è stato possibile copiare { $n } file. Consulta l’elenco.
}
diario-destino = Destinazione: { $destino }
diario-restaurando = { $n ->
    [one] Ripristino di { $n } file dal backup del { $data }.
   *[other] Ripristino di { $n } file dal backup del { $data }.
}
diario-restaurados = { $n ->
    [one] { $n } file ripristinato e verificato
   *[other] { $n } file ripristinati e verificati
}; { $iguais ->
    [one] { $iguais } era già identico.
   *[other] { $iguais } erano già identici.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } file ripristinato
   *[other] { $n } file ripristinati
}; { $falhas ->
    [one] impossibile ripristinarne { $falhas }.
   *[other] impossibile ripristinarne { $falhas }.
}
diario-teste-vazio = Il backup è ancora vuoto; non c’è niente da testare.
diario-teste-ok = { $n ->
    [one] Test di ripristino superato: { $n } file ({ $tamanho }) ripristinato e verificato.
   *[other] Test di ripristino superato: { $n } file ({ $tamanho }) ripristinati e verificati.
}
diario-teste-falhou = { $n ->
    [one] Il test di ripristino ha rilevato { $n } problema. Esegui un nuovo backup completo su questa destinazione.
   *[other] Il test di ripristino ha rilevato { $n } problemi. Esegui un nuovo backup completo su questa destinazione.
}
execucao-interrompido = Interrotto su richiesta.
execucao-parcial = { $n ->
    [one] Non è stato possibile copiare { $n } file.
   *[other] Non è stato possibile copiare { $n } file.
}
restaurado-sufixo = ripristinato

## File LEGGIMI scritto in ogni backup nella destinazione
leia-me-arquivo = LEGGIMI.txt
leia-me =
    Backup creato con Tavori Backup (https://tavori-backup.example)

    Non modificare, spostare o eliminare file in questa cartella: l’app usa gli elenchi per
    sapere che cosa è già stato copiato e per tornare a qualsiasi data salvata.

    - atual/    la versione più recente di ogni file, nelle stesse cartelle del computer
    - versoes/  le versioni precedenti e i file eliminati, in base alla data in cui sono stati sostituiti
    - indices/  l’elenco di ogni backup, per ripristinare tutto com’era a una certa data

    Se il backup non è crittografato, i file in atual/ e versoes/ si aprono normalmente,
    anche senza l’app. Se è crittografato (file .tbk), solo Tavori Backup può aprirli, con la password.

## Controllo del piano
plano-sem-nome = Dai un nome al piano.
plano-sem-origem = Scegli almeno una cartella da proteggere.
plano-sem-destino = Scegli almeno una destinazione.
plano-destinos-demais = Scegli al massimo 8 destinazioni.
plano-prazo-minimo = Conserva le versioni per almeno 1 giorno.
plano-prazo-maximo = Conserva le versioni per non più di 3650 giorni.
plano-horario = Orario non valido.
plano-destino-dentro = La destinazione { $destino } si trova all’interno di una cartella protetta. Scegli un’altra posizione.
plano-destino-igual = La destinazione non può essere la stessa cartella che stai proteggendo.

## Sei protetto?
sit-nunca = Non esiste ancora nessun backup completo di questo piano.
sit-muito-antigo = L’ultimo backup risale a { $dias } giorni fa.
sit-atrasado-dias = { $n ->
    [one] L’ultimo backup risale a { $n } giorno fa, più tempo del previsto.
   *[other] L’ultimo backup risale a { $n } giorni fa, più tempo del previsto.
}
sit-atrasado-horas = { $n ->
    [one] L’ultimo backup risale a { $n } ora fa, più tempo del previsto.
   *[other] L’ultimo backup risale a { $n } ore fa, più tempo del previsto.
}
sit-falhou = L’ultimo backup non è stato completato: { $mensagem }
sit-parcial = { $n ->
    [one] Nell’ultimo backup non è stato possibile copiare { $n } file.
   *[other] Nell’ultimo backup non è stato possibile copiare { $n } file.
}
sit-destino-ausente = La destinazione { $destino } non è collegata.
sit-um-destino = C’è una sola destinazione. Una seconda copia in un altro luogo ti protegge da furti, incendi e ransomware.
sit-teste-falhou = L’ultimo test di ripristino ha rilevato problemi.
sit-teste-antigo = Il ripristino non viene testato da più di un mese.
sit-sem-teste = Il ripristino non è ancora stato testato.
sit-sem-teste-agora = Il ripristino non è ancora stato testato. Provalo adesso.
sit-protegido = Protetto
sit-atencao = Richiede attenzione
sit-desprotegido = Non protetto

## Utilità di pianificazione di Windows
agenda-descricao = Backup automatico del piano «{ $plano }» (Tavori Backup).
agenda-recusou = l’Utilità di pianificazione ha rifiutato l’operazione: { $erro }
agenda-so-windows = La pianificazione automatica funziona solo su Windows.

## Comandi dell’app
app-config-ler = Impossibile leggere le impostazioni: { $erro }
app-config-salvar = Impossibile salvare le impostazioni: { $erro }
app-plano-sumiu = Questo piano non esiste più.
app-crie-senha = Crea la password del backup crittografato.
app-destino-sem-cripto = Il backup già presente in questa destinazione non è crittografato. Scegli un’altra destinazione.
app-chave-guardar = Impossibile salvare la chiave su questo computer: { $erro }
app-agenda-falhou = Il piano è stato salvato, ma la pianificazione automatica non è riuscita: { $erro }
app-nao-cripto = Questo backup non è crittografato.
app-conecte-destino = Collega una destinazione che contiene il backup per verificare la password.
app-ocupado = Attendi il termine dell’operazione in corso.
app-sem-backup-destino = In questa destinazione non c’è ancora un backup di questo piano.
app-pasta-inexistente = Scegli una cartella esistente.
app-disco = Disco { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = Questo file o cartella non esiste.
app-id-repetido = L’identificatore di questo piano condividerebbe la cartella di backup con il piano "{ $plano }". Scegli un altro identificatore.

## Cartelle suggerite
pasta-documentos = Documenti
pasta-imagens = Immagini
pasta-area-de-trabalho = Desktop
pasta-videos = Video
pasta-musicas = Musica
pasta-downloads = Download

## Notifiche dell’esecuzione pianificata
aviso-sem-destino = Il backup di «{ $plano }» non è stato eseguito: nessuna destinazione è collegata.
aviso-teste = Il test di ripristino di «{ $plano }» ha rilevato problemi. Apri l’app per vederli.
aviso-atencao = Il backup di «{ $plano }» richiede attenzione: { $mensagem }

## Riga di comando
cli-sobre = Tavori Backup: backup semplici e verificati.
cli-ajuda-fazer = Esegue subito il backup di un piano.
cli-ajuda-listar = Elenca i file salvati a una certa data.
cli-ajuda-restaurar = Ripristina file da un backup.
cli-ajuda-testar = Prova il ripristino di un campione di file.
cli-ajuda-idioma = Lingua dei messaggi.
cli-ajuda-situacao = Mostra se ogni piano è protetto.
cli-ajuda-destino = Cartella di destinazione.
cli-ajuda-plano = Nome del piano.
cli-ajuda-computador = Nome di questo computer.
cli-ajuda-senha = Password di un backup crittografato.
cli-ajuda-origens = Cartelle da proteggere.
cli-ajuda-excluir = Modelli dei file da escludere.
cli-ajuda-dias = Giorni di conservazione delle versioni precedenti.
cli-ajuda-json = Risponde in formato JSON.
cli-ajuda-pasta = Cartella da elencare.
cli-ajuda-data = Data del backup da usare.
cli-ajuda-item = File o cartella da ripristinare.
cli-ajuda-para = Cartella in cui ripristinare.
cli-ajuda-substituir = Sostituisce i file diversi.
cli-ajuda-amostra = Quanti file ripristina il test.
cli-feito = Fatto.
cli-feito-resumo = Fatto. Vedi il riepilogo qui sopra.
cli-pasta-arquivos = Cartella con file
cli-criptografado = crittografato
cli-sem-cripto = non crittografato
cli-linha-data = Backup di questa data
cli-outro-nome = Salvato con un altro nome.
cli-sem-planos = Non ci sono ancora piani.
