# Tavori Backup: Bildschirmtexte (backup-telas.ftl)
# Texte auf Deutsch (de).

## Titelleiste
tb-idioma = Sprache
tb-tema = Zwischen hellem und dunklem Design wechseln
tb-minimizar = Minimieren
tb-maximizar = Maximieren
tb-fechar = Schließen

## Schutzstufen
nivel-protegido-titulo = Sie sind geschützt
nivel-protegido-chip = Geschützt
nivel-atencao-titulo = Ihre Sicherung braucht Aufmerksamkeit
nivel-atencao-chip = Achtung
nivel-desprotegido-titulo = Ihre Dateien sind ungeschützt
nivel-desprotegido-chip = Ungeschützt

## Zielarten
tipo-disco = Externe Festplatte oder USB-Stick
tipo-rede = Netzwerkordner oder NAS
tipo-nuvem = Mit der Cloud synchronisierter Ordner

## Zeitplan
agenda-manual = Nur auf Anforderung
agenda-horas = { $n ->
    [one] Jede Stunde
   *[other] Alle { $n } Stunden
}
agenda-diaria = Täglich um { $hora }

## Zahlen und Zeit
arquivos = { $n ->
    [one] { $num } Datei
   *[other] { $num } Dateien
}
dias = { $n ->
    [one] { $n } Tag
   *[other] { $n } Tage
}
um-ano = 1 Jahr
tempo-nunca = nie
tempo-agora = gerade eben

## Seitenleiste
nav-protecao = Schutz
nav-restaurar = Wiederherstellen
nav-novo = Neuer Plan
nav-aria = Hauptnavigation
sobre-versao = Version { $versao } · { $computador }

## Übersicht
painel-pergunta = Sind Sie geschützt?
painel-protegido = { $arquivos } ({ $tamanho }) mit geprüfter Kopie. Keine Sicherung ist eine absolute Garantie: Bewahren Sie zusätzlich eine zweite Kopie an einem anderen Ort auf.
painel-atencao = Die Sicherungen sind vorhanden, aber etwas weiter unten braucht Sie, damit sie ihren Wert behalten.
painel-desprotegido = Ohne aktuelle, geprüfte Sicherung nimmt ein Festplattenausfall oder Ransomware Ihre Dateien mit.

## Willkommen
boas-eyebrow = Willkommen bei Tavori Backup
boas-titulo = Schützen wir Ihre Dateien
boas-lead = In wenigen Schritten legen Sie fest, was wohin gesichert wird. Danach erledigt Tavori Backup den Rest von selbst, prüft jede Kopie und meldet sich, wenn etwas Ihre Hilfe braucht.
boas-p1-t = Zurück in der Zeit
boas-p1 = Geänderte oder gelöschte Dateien bleiben so lange erhalten, wie Sie es festlegen.
boas-p2-t = Geprüfte Kopien
boas-p2 = Jede kopierte Datei wird zurückgelesen und mit dem Original verglichen.
boas-p3-t = Getestete Wiederherstellung
boas-p3 = Einmal pro Woche wird eine Stichprobe wiederhergestellt, um zu zeigen, dass die Sicherung wirklich funktioniert.
boas-nota = Ohne Verschlüsselung liegt die Sicherung in gewöhnlichen Ordnern auf dem Ziel und lässt sich auch ohne Tavori Backup öffnen.
boas-rodape = Das dauert keine Minute. Nichts wird kopiert, bevor Sie es bestätigen.
boas-criar = Meine erste Sicherung einrichten

## Plankarte
plano-cripto = Verschlüsselt
plano-editar-dica = Ordner, Ziel, Zeitplan oder Aufbewahrung ändern
plano-editar = Bearbeiten
plano-testar = Wiederherstellung testen
plano-fazer = Jetzt sichern
senha-titulo = Passwort erforderlich.
senha-texto = Diese Sicherung ist verschlüsselt und ihr Schlüssel ist auf diesem Computer nicht gespeichert. Geben Sie das Passwort ein, um fortzufahren.
senha-placeholder = Passwort der Sicherung
senha-conferir = Bestätigen
metrica-ultimo = Letzte Sicherung
metrica-protegido = Geschützte Dateien
metrica-arquivos = { $n ->
    [one] Datei · { $tamanho }
   *[other] Dateien · { $tamanho }
}
metrica-teste = Letzter Test
metrica-teste-auto = Automatischer Test jede Woche
metrica-teste-manual = Nur auf Anforderung
metrica-versoes = Frühere Versionen
metrica-versoes-dica = So weit können Sie zurückgehen
destino-livres = { $tamanho } frei
destino-conectado = Verbunden
destino-nao-conectado = Nicht verbunden
plano-tirar-pergunta = Diesen Plan entfernen? Bereits erstellte Sicherungen bleiben auf dem Ziel.
plano-manter = Behalten
plano-tirar-sim = Ja, entfernen
plano-tirar = Plan entfernen
plano-tirado = Der Plan { $nome } wurde entfernt.

## Plan-Assistent
passos = Schritte des Plans
passo-1 = Was schützen
passo-2 = Wohin
passo-3 = Wann und wie
passo-4 = Überprüfen
plano-padrao = Meine Dateien
origem-titulo = Was möchten Sie schützen?
origem-lead = Wählen Sie die Ordner mit den Dateien, die Sie nicht verlieren dürfen. Alles darin kommt in die Sicherung.
origem-outra = Anderer Ordner
origem-outra-dica = Auf dem Computer auswählen
origem-dialogo = Ordner zum Schützen auswählen
origem-onedrive = Dateien, die nur in der Cloud liegen (OneDrive und Ähnliches), bleiben außen vor, solange sie nicht auf diesen Computer heruntergeladen sind.
destino-titulo = Wohin soll die Kopie?
destino-lead = Nutzen Sie eine externe Festplatte, einen Netzwerkordner oder einen mit der Cloud synchronisierten Ordner. Eine Kopie auf derselben Festplatte wie die Originale übersteht deren Ausfall nicht.
destino-livres-de = { $livre } von { $total } frei
destino-outra = Anderer Ort
destino-outra-dica = Eine Festplatte, ein Netzwerkordner oder ein NAS
destino-dialogo = Speicherort der Sicherung auswählen
quando-titulo = Wann soll gesichert werden?
quando-lead = Jede Sicherung kopiert nur, was sich geändert hat, und kann deshalb oft laufen, ohne zu stören.
quando-diaria-t = Täglich
quando-diaria = Einmal am Tag, zu einer Uhrzeit Ihrer Wahl.
quando-horas-t = Mehrmals täglich
quando-horas = Für Dateien, die sich im Laufe des Tages oft ändern.
quando-manual-t = Nur wenn ich es möchte
quando-manual = Sie starten die Sicherung per Knopfdruck, wann immer Sie wollen.
quando-horario = Uhrzeit
quando-intervalo = Abstand
quando-sem-agenda = Die automatische Planung ist auf diesem Computer nicht verfügbar: Öffnen Sie Tavori Backup und starten Sie die Sicherung per Knopfdruck.
versoes-titulo = Wie lange sollen frühere Versionen aufbewahrt werden?
versoes-texto = Wird eine Datei geändert oder gelöscht, bleibt ihre frühere Version so lange in der Sicherung.
versoes-aria = Aufbewahrung früherer Versionen
extra-titulo = Sicherheit
cripto-t = Sicherung verschlüsseln.
cripto = Ohne das Passwort kann niemand die Dateien auf dem Ziel öffnen.
cripto-fixa = Die Verschlüsselung lässt sich nach dem Anlegen des Plans nicht mehr ändern.
cripto-destino-novo = Um sie jetzt einzuschalten, wählen Sie ein Ziel, das noch keine Sicherung dieses Plans enthält.
senha-campo = Passwort
senha-repita = Passwort wiederholen
senha-curta = Verwenden Sie mindestens 8 Zeichen. Ein langer Satz ist leichter zu merken und schwerer zu erraten.
senha-diferente = Die beiden Passwörter stimmen nicht überein.
senha-aceite-t = Mir ist klar, dass die Dateien ohne das Passwort nicht wiederherstellbar sind.
senha-aceite = Selbst Tavori Backup kann die Sicherung nicht öffnen, wenn das Passwort vergessen wird. Bewahren Sie es sicher auf.
teste-t = Wiederherstellung jede Woche testen.
teste = Einmal pro Woche wird nach der Sicherung eine Stichprobe von Dateien wiederhergestellt und geprüft.
revisar-titulo = Alles in Ordnung?
revisar-nome = Name des Plans
revisar-pastas = Ordner
revisar-destino = Ziel
revisar-quando = Wann
revisar-versoes = Frühere Versionen
revisar-cripto = Verschlüsselung
revisar-cripto-ligada = Ein
revisar-cripto-desligada = Aus
revisar-teste = Wiederherstellungstest
revisar-teste-semana = Jede Woche
revisar-teste-desligado = Nur auf Anforderung
revisar-primeiro = Die erste Sicherung kopiert alles und kann etwas dauern. Danach wird nur noch kopiert, was sich geändert hat.
cancelar = Abbrechen
voltar = Zurück
pastas-escolhidas = { $n ->
    [one] { $n } Ordner ausgewählt
   *[other] { $n } Ordner ausgewählt
}
continuar = Weiter
salvar-alteracoes = Änderungen speichern
salvar-primeiro = Speichern und erste Sicherung starten

## Sicherung oder Test läuft
rodando-backup = Sicherung läuft…
rodando-teste = Wiederherstellung wird getestet…
rodando-erro = Das hat nicht geklappt
rodando-ok-backup = Sicherung abgeschlossen
rodando-ok-teste = Wiederherstellung getestet und bestanden
rodando-avisos = Mit Warnungen beendet
rodando-amostra = Eine Stichprobe von Dateien wird wiederhergestellt und einzeln geprüft…
preparando = Wird vorbereitet…
rodando-lendo = Suche nach Änderungen: { $arquivos } gelesen
rodando-copiando = Kopiere { $feitos } von { $arquivos } · { $bytes } von { $total }
rodando-limpando = Abgelaufene Versionen werden gelöscht
rodando-continue = Sie können den Computer ganz normal weiter benutzen.
teste-ok = Wiederhergestellt und geprüft: { $arquivos } ({ $tamanho }).
teste-falhou = Erstellen Sie eine neue Sicherung auf diesem Ziel und testen Sie erneut.
passo-a-passo = Schritt für Schritt ({ $n })
rodando-nota = Jede kopierte Datei wird zurückgelesen und mit dem Original verglichen.
parar = Anhalten
parando = Wird angehalten…
voltar-painel = Zurück zur Übersicht
resumo-protegidos = { $n ->
    [one] { $num } Datei geschützt ({ $tamanho }).
   *[other] { $num } Dateien geschützt ({ $tamanho }).
}
resumo-agora = Diesmal: { $copiados } kopiert ({ $tamanho }), { $versoes } frühere Versionen aufbewahrt, { $apagados } gelöscht.
resumo-interrompido = Die Sicherung wurde vor dem Ende angehalten.
resumo-ausentes = Nicht gefundene Ordner: { $pastas }
resumo-problemas = { $n ->
    [one] { $num } Datei mit Problem
   *[other] { $num } Dateien mit Problemen
}

## Wiederherstellung
restaurar-eyebrow = Wiederherstellen · { $data }
restaurar-fim = Dateien wiederhergestellt
restaurar-rodando = Wird wiederhergestellt…
restaurar-onde = { $n ->
    [one] Wohin mit dem ausgewählten Element?
   *[other] Wohin mit den { $n } ausgewählten Elementen?
}
restaurar-dialogo = Ort für die wiederhergestellten Dateien auswählen
restaurar-pasta-t = In einen Ordner Ihrer Wahl
restaurar-pasta = Klicken Sie, um den Ordner auszuwählen.
recomendado = Empfohlen
restaurar-original-t = An den ursprünglichen Ort
restaurar-original = Jede Datei kommt zurück in den Ordner, aus dem sie stammt.
restaurar-subst-t = Abweichende Dateien ersetzen.
restaurar-subst = Gibt es schon eine Datei mit gleichem Namen, aber anderem Inhalt, wird sie ersetzt. Ohne diese Option landet die wiederhergestellte Datei daneben, mit „(wiederhergestellt)“ im Namen.
restaurar-andamento = { $feitos } von { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } Datei wiederhergestellt ({ $tamanho }).
   *[other] { $num } Dateien wiederhergestellt ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } war schon identisch und blieb unverändert.
   *[other] { $num } waren schon identisch und blieben unverändert.
}
restaurar-renomeados = { $n ->
    [one] { $num } Datei wurde mit „(wiederhergestellt)“ im Namen gespeichert, um die vorhandene nicht zu ersetzen.
   *[other] { $num } Dateien wurden mit „(wiederhergestellt)“ im Namen gespeichert, um die vorhandenen nicht zu ersetzen.
}
restaurar-falhas = { $n ->
    [one] { $num } Datei konnte nicht wiederhergestellt werden
   *[other] { $num } Dateien konnten nicht wiederhergestellt werden
}
abrir-pasta = Ordner öffnen
restaurar = Wiederherstellen
restaurar-mais = Weitere Dateien wiederherstellen
restaurar-plano = Plan
restaurar-destino = Ziel
nao-conectado = (nicht verbunden)
voltar-para = Zurück zu
mais-recente = Neueste
sem-backups = Auf diesem Ziel gibt es noch keine Sicherungen.
lendo = Wird gelesen…
inicio = Anfang
procurar = Nach Namen suchen
escolher-item = { $nome } auswählen
nada-com-nome = Keine Datei mit diesem Namen.
pasta-vazia = Dieser Ordner ist leer.
restaurar-nota = Markieren Sie Dateien oder ganze Ordner. Nichts wird ersetzt, ohne dass Sie es wünschen.
desmarcar = Auswahl aufheben
restaurar-n = Wiederherstellen ({ $n })
migalhas-aria = Ordnerpfad

## Beispieldaten (nur im Browser)
exemplo-plano = Büro-Dokumente
exemplo-hd = Externe Festplatte
exemplo-contratos = Verträge
exemplo-relatorios = Berichte
exemplo-orcamento = Budget 2026.xlsx
exemplo-tcc = Abschlussarbeit Endfassung.docx
exemplo-relatorio = Bericht { $n }.pdf
exemplo-teste = Testordner
