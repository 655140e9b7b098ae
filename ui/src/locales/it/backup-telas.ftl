# Tavori Backup: testi delle schermate (backup-telas.ftl)
# Testi in italiano (it).

## Barra del titolo
tb-idioma = Lingua
tb-tema = Passa dal tema chiaro a quello scuro
tb-minimizar = Riduci a icona
tb-maximizar = Ingrandisci
tb-fechar = Chiudi

## Livelli di protezione
nivel-protegido-titulo = Sei protetto
nivel-protegido-chip = Protetto
nivel-atencao-titulo = Il tuo backup ha bisogno di attenzione
nivel-atencao-chip = Attenzione
nivel-desprotegido-titulo = I tuoi file non sono protetti
nivel-desprotegido-chip = Non protetto

## Tipi di destinazione
tipo-disco = Disco esterno o chiavetta USB
tipo-rede = Cartella di rete o NAS
tipo-nuvem = Cartella sincronizzata con il cloud

## Pianificazione
agenda-manual = Solo quando lo chiedi tu
agenda-horas = { $n ->
    [one] Ogni ora
   *[other] Ogni { $n } ore
}
agenda-diaria = Ogni giorno alle { $hora }

## Numeri e tempo
arquivos = { $n ->
    [one] { $num } file
   *[other] { $num } file
}
dias = { $n ->
    [one] { $n } giorno
   *[other] { $n } giorni
}
um-ano = 1 anno
tempo-nunca = mai
tempo-agora = poco fa

## Barra laterale
nav-protecao = Protezione
nav-restaurar = Ripristina
nav-novo = Nuovo piano
nav-aria = Navigazione principale
sobre-versao = Versione { $versao } · { $computador }

## Pannello
painel-pergunta = Sei protetto?
painel-protegido = { $arquivos } ({ $tamanho }) con copia verificata. Nessun backup è una garanzia assoluta: tieni anche una seconda copia in un altro posto.
painel-atencao = I backup ci sono, ma qualcosa qui sotto ha bisogno di te perché continuino a valere.
painel-desprotegido = Senza un backup recente e verificato, un guasto del disco o un ransomware si porta via i tuoi file.

## Benvenuto
boas-eyebrow = Benvenuto in Tavori Backup
boas-titulo = Proteggiamo i tuoi file
boas-lead = In pochi passi scegli cosa salvare e dove. Poi Tavori Backup pensa al resto da solo, verifica ogni copia e ti avvisa quando qualcosa ha bisogno di te.
boas-p1-t = Torna indietro nel tempo
boas-p1 = I file modificati o eliminati restano conservati per il periodo che scegli.
boas-p2-t = Copie verificate
boas-p2 = Ogni file copiato viene riletto e confrontato con l’originale.
boas-p3-t = Ripristino collaudato
boas-p3 = Una volta alla settimana viene ripristinato un campione per dimostrare che il backup funziona davvero.
boas-nota = Senza crittografia, il backup resta in normali cartelle sulla destinazione e si può aprire anche senza Tavori Backup.
boas-rodape = Ci vuole meno di un minuto. Non viene copiato nulla finché non confermi.
boas-criar = Crea il mio primo backup

## Scheda del piano
plano-cripto = Crittografato
plano-editar-dica = Cambia cartelle, destinazione, orario o periodo di conservazione
plano-editar = Modifica
plano-testar = Prova il ripristino
plano-fazer = Esegui il backup ora
senha-titulo = Serve la password.
senha-texto = Questo backup è crittografato e la sua chiave non è salvata su questo computer. Inserisci la password per continuare.
senha-placeholder = Password del backup
senha-conferir = Conferma
metrica-ultimo = Ultimo backup
metrica-protegido = File protetti
metrica-arquivos = { $n ->
    [one] file · { $tamanho }
   *[other] file · { $tamanho }
}
metrica-teste = Ultima prova
metrica-teste-auto = Prova automatica ogni settimana
metrica-teste-manual = Solo quando lo chiedi tu
metrica-versoes = Versioni precedenti
metrica-versoes-dica = Fin dove puoi tornare indietro
destino-livres = { $tamanho } liberi
destino-conectado = Collegato
destino-nao-conectado = Non collegato
plano-tirar-pergunta = Rimuovere questo piano? I backup già fatti restano sulla destinazione.
plano-manter = Mantieni
plano-tirar-sim = Sì, rimuovi
plano-tirar = Rimuovi piano
plano-tirado = Il piano { $nome } è stato rimosso.

## Procedura guidata del piano
passos = Passaggi del piano
passo-1 = Cosa proteggere
passo-2 = Dove
passo-3 = Quando e come
passo-4 = Riepilogo
plano-padrao = I miei file
origem-titulo = Cosa vuoi proteggere?
origem-lead = Scegli le cartelle con i file che non puoi perdere. Tutto quello che contengono finisce nel backup.
origem-outra = Un’altra cartella
origem-outra-dica = Sceglila sul computer
origem-dialogo = Scegli le cartelle da proteggere
origem-onedrive = I file che si trovano solo nel cloud (OneDrive e simili) restano fuori finché non vengono scaricati su questo computer.
destino-titulo = Dove tenere la copia?
destino-lead = Usa un disco esterno, una cartella di rete o una cartella sincronizzata con il cloud. Una copia sullo stesso disco degli originali non sopravvive a un guasto di quel disco.
destino-livres-de = { $livre } liberi su { $total }
destino-outra = Un altro posto
destino-outra-dica = Un disco, una cartella di rete o un NAS
destino-dialogo = Scegli dove tenere il backup
quando-titulo = Quando fare il backup?
quando-lead = Ogni backup copia solo ciò che è cambiato, quindi può girare spesso senza dare fastidio.
quando-diaria-t = Ogni giorno
quando-diaria = Una volta al giorno, all’ora che preferisci.
quando-horas-t = Più volte al giorno
quando-horas = Per chi lavora molto sui file durante la giornata.
quando-manual-t = Solo quando lo chiedo io
quando-manual = Avvii il backup con il pulsante, quando vuoi.
quando-horario = Orario
quando-intervalo = Intervallo
quando-sem-agenda = La pianificazione automatica non è disponibile su questo computer: apri Tavori Backup e avvia il backup con il pulsante.
versoes-titulo = Per quanto tempo tenere le versioni precedenti?
versoes-texto = Quando un file viene modificato o eliminato, la versione precedente resta nel backup per questo periodo.
versoes-aria = Conservazione delle versioni precedenti
extra-titulo = Sicurezza
cripto-t = Crittografa il backup.
cripto = Nessuno può aprire i file sulla destinazione senza la password.
cripto-fixa = La crittografia non si può cambiare dopo la creazione del piano.
cripto-destino-novo = Per attivarla ora, scegli una destinazione che non contenga ancora backup di questo piano.
senha-campo = Password
senha-repita = Ripeti la password
senha-curta = Usa almeno 8 caratteri. Una frase lunga è più facile da ricordare e più difficile da indovinare.
senha-diferente = Le due password non coincidono.
senha-aceite-t = Ho capito che senza la password non c’è modo di recuperare i file.
senha-aceite = Nemmeno Tavori Backup può aprire il backup se la password viene dimenticata. Conservala in un posto sicuro.
teste-t = Prova il ripristino ogni settimana.
teste = Una volta alla settimana, dopo il backup, un campione di file viene ripristinato e verificato.
revisar-titulo = Tutto a posto?
revisar-nome = Nome del piano
revisar-pastas = Cartelle
revisar-destino = Destinazione
revisar-quando = Quando
revisar-versoes = Versioni precedenti
revisar-cripto = Crittografia
revisar-cripto-ligada = Attiva
revisar-cripto-desligada = Disattivata
revisar-teste = Prova di ripristino
revisar-teste-semana = Ogni settimana
revisar-teste-desligado = Solo quando lo chiedi tu
revisar-primeiro = Il primo backup copia tutto e può richiedere un po’ di tempo. I successivi copiano solo ciò che è cambiato.
cancelar = Annulla
voltar = Indietro
pastas-escolhidas = { $n ->
    [one] { $n } cartella scelta
   *[other] { $n } cartelle scelte
}
continuar = Continua
salvar-alteracoes = Salva le modifiche
salvar-primeiro = Salva ed esegui il primo backup

## Backup o prova in corso
rodando-backup = Backup in corso…
rodando-teste = Prova di ripristino in corso…
rodando-erro = Qualcosa è andato storto
rodando-ok-backup = Backup completato
rodando-ok-teste = Ripristino provato e superato
rodando-avisos = Terminato con avvisi
rodando-amostra = Ripristino di un campione di file e verifica di ciascuno…
preparando = Preparazione…
rodando-lendo = Ricerca delle modifiche: { $arquivos } letti
rodando-copiando = Copia di { $feitos } su { $arquivos } · { $bytes } su { $total }
rodando-limpando = Eliminazione delle versioni scadute
rodando-continue = Puoi continuare a usare il computer normalmente.
teste-ok = Ripristinati e verificati: { $arquivos } ({ $tamanho }).
teste-falhou = Esegui un nuovo backup su questa destinazione e riprova.
passo-a-passo = Passo per passo ({ $n })
rodando-nota = Ogni file copiato viene riletto e confrontato con l’originale.
parar = Ferma
parando = Arresto in corso…
voltar-painel = Torna al pannello
resumo-protegidos = { $n ->
    [one] { $num } file protetto ({ $tamanho }).
   *[other] { $num } file protetti ({ $tamanho }).
}
resumo-agora = Questa volta: { $copiados } copiati ({ $tamanho }), { $versoes } versioni precedenti conservate, { $apagados } eliminati.
resumo-interrompido = Il backup è stato fermato prima della fine.
resumo-ausentes = Cartelle non trovate: { $pastas }
resumo-problemas = { $n ->
    [one] { $num } file con problemi
   *[other] { $num } file con problemi
}

## Ripristino
restaurar-eyebrow = Ripristina · { $data }
restaurar-fim = File ripristinati
restaurar-rodando = Ripristino in corso…
restaurar-onde = { $n ->
    [one] Dove mettere l’elemento scelto?
   *[other] Dove mettere i { $n } elementi scelti?
}
restaurar-dialogo = Scegli dove mettere i file ripristinati
restaurar-pasta-t = In una cartella a tua scelta
restaurar-pasta = Fai clic per scegliere la cartella.
recomendado = Consigliato
restaurar-original-t = Nella posizione originale
restaurar-original = Ogni file torna nella cartella da cui proviene.
restaurar-subst-t = Sostituisci i file diversi.
restaurar-subst = Se esiste già un file con lo stesso nome ma un contenuto diverso, viene sostituito. Senza questa opzione, il file ripristinato viene messo accanto, con "(ripristinato)" nel nome.
restaurar-andamento = { $feitos } su { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } file ripristinato ({ $tamanho }).
   *[other] { $num } file ripristinati ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } era già identico ed è rimasto com’era.
   *[other] { $num } erano già identici e sono rimasti com’erano.
}
restaurar-renomeados = { $n ->
    [one] { $num } file è stato salvato con "(ripristinato)" nel nome per non sostituire quello esistente.
   *[other] { $num } file sono stati salvati con "(ripristinato)" nel nome per non sostituire quelli esistenti.
}
restaurar-falhas = { $n ->
    [one] { $num } file non è stato ripristinato
   *[other] { $num } file non sono stati ripristinati
}
abrir-pasta = Apri la cartella
restaurar = Ripristina
restaurar-mais = Ripristina altri file
restaurar-plano = Piano
restaurar-destino = Destinazione
nao-conectado = (non collegato)
voltar-para = Torna a
mais-recente = Più recente
sem-backups = Non ci sono ancora backup su questa destinazione.
lendo = Lettura…
inicio = Inizio
procurar = Cerca per nome
escolher-item = Scegli { $nome }
nada-com-nome = Nessun file con questo nome.
pasta-vazia = Questa cartella è vuota.
restaurar-nota = Seleziona file o intere cartelle. Non viene sostituito nulla se non lo chiedi tu.
desmarcar = Deseleziona tutto
restaurar-n = Ripristina ({ $n })
migalhas-aria = Percorso della cartella

## Dati di esempio (solo nel browser)
exemplo-plano = Documenti dell’ufficio
exemplo-hd = Disco esterno
exemplo-contratos = Contratti
exemplo-relatorios = Relazioni
exemplo-orcamento = Budget 2026.xlsx
exemplo-tcc = Tesi versione finale.docx
exemplo-relatorio = Relazione { $n }.pdf
exemplo-teste = Cartella di prova
