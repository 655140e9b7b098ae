# Tavori Backup
# Meldungen auf Deutsch (de).

## Fehler der Sicherung
erro-destino-ausente = Das Ziel { $destino } ist nicht verbunden oder existiert nicht.
erro-senha-necessaria = Diese Sicherung ist verschlüsselt. Bitte geben Sie das Passwort ein.
erro-senha-errada = Mit diesem Passwort lässt sich die Sicherung nicht öffnen.
erro-em-andamento = Für diesen Plan läuft bereits eine Sicherung.
erro-destino-inexistente = Das Ziel existiert nicht.
erro-sem-backup-em = In { $pasta } gibt es keine Sicherung von Tavori Backup.
erro-descricao-danificada = Die Beschreibung der Sicherung in { $pasta } ist beschädigt: { $erro }
erro-versao-nova = Diese Sicherung wurde mit einer neueren Version von Tavori Backup erstellt. Bitte aktualisieren Sie die App.
erro-lista-danificada = Die Dateiliste der Sicherung ist beschädigt: { $erro }
erro-data-sumiu = Die Sicherung vom { $data } ist nicht mehr vorhanden.
erro-lista-data-danificada = Die Dateiliste der Sicherung vom { $data } ist beschädigt: { $erro }
erro-copia-nao-confere = die geschriebene Kopie stimmt nicht mit dem Original überein (abweichender SHA-256-Wert)
erro-nada-restaurar = Mit dieser Auswahl gibt es nichts wiederherzustellen.
erro-restaurar-dentro = Wählen Sie zum Wiederherstellen einen Ordner außerhalb der Sicherung.
erro-guardado-nao-confere = die gespeicherte Datei stimmt nicht mit dem Original überein (abweichender SHA-256-Wert); möglicherweise wurde sie auf dem Ziel beschädigt
erro-cifrar = Verschlüsselung fehlgeschlagen
erro-sal = ungültiges Salt
erro-cifrado-incompleto = verschlüsselte Datei unvollständig
erro-nao-e-tbk = keine Datei von Tavori Backup
erro-cifrado-danificado = verschlüsselte Datei beschädigt oder Passwort falsch
erro-leitura-fim = Lesen über das Dateiende hinaus

## Probleme mit einer Datei (nach dem Dateinamen angezeigt)
prob-nao-leu = konnte nicht gelesen werden: { $erro }
prob-so-nuvem = liegt nur in der Cloud (nicht auf diesen Computer heruntergeladen)
prob-versao-anterior = die vorherige Version konnte nicht aufbewahrt werden: { $erro }
prob-apagado = die gelöschte Datei konnte nicht aufbewahrt werden: { $erro }
prob-aberto = ist in einem anderen Programm geöffnet und konnte nicht gelesen werden (schließen Sie das Programm und starten Sie die Sicherung erneut)
prob-sem-permissao = keine Berechtigung zum Lesen
prob-sem-espaco = auf dem Ziel ist kein Speicherplatz mehr frei
prob-nome-longo-cifrado = der Dateiname ist zu lang, um verschlüsselt gesichert zu werden (geben Sie der Datei einen kürzeren Namen)
prob-sumiu = wurde während der Sicherung gelöscht oder verschoben
prob-nao-conferiu = die Prüfung der Kopie ist fehlgeschlagen: { $erro }
prob-versao-fora = diese Version ist nicht mehr in der Sicherung (die Aufbewahrungsfrist ist abgelaufen oder sie wurde auf dem Ziel gelöscht)
prob-nao-achou = die Datei wurde auf dem Ziel nicht gefunden
prob-nome-invalido = der Dateiname ist kein gültiger Text, daher kann die Datei nicht gesichert werden (benennen Sie die Datei um)
prob-nome-caixa = eine andere Datei mit demselben Namen, nur in anderer Groß- und Kleinschreibung, belegt diesen Platz auf dem Ziel bereits, und das Ziel unterscheidet Groß- und Kleinschreibung nicht
prob-registro-alheio = das Änderungsprotokoll gehörte nicht zur estado.json dieser Sicherung und wurde nicht angewendet; es wurde als { $arquivo } beiseitegelegt

## Protokoll der Sicherung, der Wiederherstellung und des Tests; Zusammenfassung des Laufs
diario-lendo = { $n ->
    [one] { $n } ausgewählter Ordner wird gelesen.
   *[other] { $n } ausgewählte Ordner werden gelesen.
}
diario-origem-sumiu = Der Ordner { $pasta } wurde nicht gefunden. Was daraus bereits gesichert wurde, bleibt in der Sicherung.
diario-comparar = { $vistos ->
    [one] { $vistos } Datei gefunden
   *[other] { $vistos } Dateien gefunden
}; { $novos ->
    [one] { $novos } neu oder geändert
   *[other] { $novos } neu oder geändert
} ({ $tamanho }); { $sumidos ->
    [one] { $sumidos } gelöscht
   *[other] { $sumidos } gelöscht
} seit der letzten Sicherung.
diario-prazo = { $dias ->
    [one] Aufbewahrungsfrist { $dias } Tag
   *[other] Aufbewahrungsfrist { $dias } Tage
}: { $versoes } Ordner mit alten Versionen und { $listas } Liste(n) entfernt.
diario-interrompido = { $n ->
    [one] Sicherung auf Wunsch abgebrochen. { $n } bis hierhin kopierte Datei bleibt gesichert.
   *[other] Sicherung auf Wunsch abgebrochen. { $n } bis hierhin kopierte Dateien bleiben gesichert.
}
diario-concluido = Sicherung abgeschlossen: { $arquivos ->
    [one] { $arquivos } Datei geschützt
   *[other] { $arquivos } Dateien geschützt
}, { $copiados ->
    [one] { $copiados } davon diesmal kopiert
   *[other] { $copiados } davon diesmal kopiert
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Sicherung abgeschlossen, aber { $n } Datei konnte nicht kopiert werden. Sehen Sie sich die Liste an.
   *[other] Sicherung abgeschlossen, aber { $n } Dateien konnten nicht kopiert werden. Sehen Sie sich die Liste an.
}
diario-destino = Ziel: { $destino }
diario-restaurando = { $n ->
    [one] { $n } Datei aus der Sicherung vom { $data } wird wiederhergestellt.
   *[other] { $n } Dateien aus der Sicherung vom { $data } werden wiederhergestellt.
}
diario-restaurados = { $n ->
    [one] { $n } Datei wiederhergestellt und geprüft
   *[other] { $n } Dateien wiederhergestellt und geprüft
}; { $iguais ->
    [one] { $iguais } war bereits identisch.
   *[other] { $iguais } waren bereits identisch.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } Datei wiederhergestellt
   *[other] { $n } Dateien wiederhergestellt
}; { $falhas ->
    [one] { $falhas } konnte nicht wiederhergestellt werden.
   *[other] { $falhas } konnten nicht wiederhergestellt werden.
}
diario-teste-vazio = Die Sicherung ist noch leer; es gibt nichts zu testen.
diario-teste-ok = { $n ->
    [one] Wiederherstellungstest bestanden: { $n } Datei ({ $tamanho }) wiederhergestellt und geprüft.
   *[other] Wiederherstellungstest bestanden: { $n } Dateien ({ $tamanho }) wiederhergestellt und geprüft.
}
diario-teste-falhou = { $n ->
    [one] Der Wiederherstellungstest hat { $n } Problem gefunden. Erstellen Sie auf diesem Ziel eine neue vollständige Sicherung.
   *[other] Der Wiederherstellungstest hat { $n } Probleme gefunden. Erstellen Sie auf diesem Ziel eine neue vollständige Sicherung.
}
execucao-interrompido = Auf Wunsch abgebrochen.
execucao-parcial = { $n ->
    [one] { $n } Datei konnte nicht kopiert werden.
   *[other] { $n } Dateien konnten nicht kopiert werden.
}
restaurado-sufixo = wiederhergestellt

## Liesmich-Datei in jeder Sicherung auf dem Ziel
leia-me-arquivo = LIESMICH.txt
leia-me =
    Sicherung erstellt mit Tavori Backup (https://tavori-backup.example)

    Ändern, verschieben oder löschen Sie keine Dateien in diesem Ordner: Die App erkennt an den Listen,
    was bereits kopiert wurde, und kann damit zu jedem gesicherten Datum zurückkehren.

    - atual/    die neueste Version jeder Datei, in denselben Ordnern wie auf dem Computer
    - versoes/  frühere Versionen und gelöschte Dateien, nach dem Datum, an dem sie ersetzt wurden
    - indices/  die Liste jeder Sicherung, um den Stand eines bestimmten Datums wiederherzustellen

    Ist die Sicherung nicht verschlüsselt, lassen sich die Dateien in atual/ und versoes/ ganz normal öffnen,
    auch ohne die App. Ist sie verschlüsselt (.tbk-Dateien), kann nur Tavori Backup sie mit dem Passwort öffnen.

## Prüfung des Plans
plano-sem-nome = Geben Sie dem Plan einen Namen.
plano-sem-origem = Wählen Sie mindestens einen Ordner aus, der geschützt werden soll.
plano-sem-destino = Wählen Sie mindestens ein Ziel aus.
plano-destinos-demais = Wählen Sie höchstens 8 Ziele aus.
plano-prazo-minimo = Bewahren Sie die Versionen mindestens 1 Tag lang auf.
plano-prazo-maximo = Bewahren Sie die Versionen höchstens 3650 Tage lang auf.
plano-horario = Ungültige Uhrzeit.
plano-destino-dentro = Das Ziel { $destino } liegt in einem geschützten Ordner. Wählen Sie einen anderen Speicherort.
plano-destino-igual = Das Ziel darf nicht derselbe Ordner sein, der geschützt wird.

## Sind Sie geschützt?
sit-nunca = Von diesem Plan gibt es noch keine vollständige Sicherung.
sit-muito-antigo = Die letzte Sicherung ist { $dias } Tage her.
sit-atrasado-dias = { $n ->
    [one] Die letzte Sicherung ist { $n } Tag her – länger als vorgesehen.
   *[other] Die letzte Sicherung ist { $n } Tage her – länger als vorgesehen.
}
sit-atrasado-horas = { $n ->
    [one] Die letzte Sicherung ist { $n } Stunde her – länger als vorgesehen.
   *[other] Die letzte Sicherung ist { $n } Stunden her – länger als vorgesehen.
}
sit-falhou = Die letzte Sicherung wurde nicht abgeschlossen: { $mensagem }
sit-parcial = { $n ->
    [one] Bei der letzten Sicherung konnte { $n } Datei nicht kopiert werden.
   *[other] Bei der letzten Sicherung konnten { $n } Dateien nicht kopiert werden.
}
sit-destino-ausente = Das Ziel { $destino } ist nicht verbunden.
sit-um-destino = Es gibt nur ein Ziel. Eine zweite Kopie an einem anderen Ort schützt vor Diebstahl, Brand und Ransomware.
sit-teste-falhou = Beim letzten Wiederherstellungstest wurden Probleme gefunden.
sit-teste-antigo = Die Wiederherstellung wurde seit über einem Monat nicht mehr getestet.
sit-sem-teste = Die Wiederherstellung wurde noch nicht getestet.
sit-sem-teste-agora = Die Wiederherstellung wurde noch nicht getestet. Testen Sie sie jetzt.
sit-protegido = Geschützt
sit-atencao = Aufmerksamkeit erforderlich
sit-desprotegido = Nicht geschützt

## Windows-Aufgabenplanung
agenda-descricao = Automatische Sicherung des Plans „{ $plano }“ (Tavori Backup).
agenda-recusou = die Aufgabenplanung hat den Auftrag abgelehnt: { $erro }
agenda-so-windows = Die automatische Zeitplanung funktioniert nur unter Windows.

## Befehle der App
app-config-ler = Die Einstellungen konnten nicht gelesen werden: { $erro }
app-config-salvar = Die Einstellungen konnten nicht gespeichert werden: { $erro }
app-plano-sumiu = Dieser Plan existiert nicht mehr.
app-crie-senha = Legen Sie ein Passwort für die verschlüsselte Sicherung fest.
app-destino-sem-cripto = Die Sicherung, die auf diesem Ziel bereits vorhanden ist, ist nicht verschlüsselt. Wählen Sie ein anderes Ziel.
app-chave-guardar = Der Schlüssel konnte nicht auf diesem Computer gespeichert werden: { $erro }
app-agenda-falhou = Der Plan wurde gespeichert, aber die automatische Zeitplanung ist fehlgeschlagen: { $erro }
app-nao-cripto = Diese Sicherung ist nicht verschlüsselt.
app-conecte-destino = Verbinden Sie ein Ziel mit der Sicherung, um das Passwort zu prüfen.
app-ocupado = Warten Sie, bis der laufende Vorgang abgeschlossen ist.
app-sem-backup-destino = Von diesem Plan gibt es auf diesem Ziel noch keine Sicherung.
app-pasta-inexistente = Wählen Sie einen vorhandenen Ordner.
app-disco = Laufwerk { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = Diese Datei oder dieser Ordner existiert nicht.
app-id-repetido = Die Kennung dieses Plans würde denselben Sicherungsordner ergeben wie der Plan „{ $plano }“. Wählen Sie eine andere Kennung.

## Vorgeschlagene Ordner
pasta-documentos = Dokumente
pasta-imagens = Bilder
pasta-area-de-trabalho = Desktop
pasta-videos = Videos
pasta-musicas = Musik
pasta-downloads = Downloads

## Benachrichtigungen des geplanten Laufs
aviso-sem-destino = Die Sicherung „{ $plano }“ wurde nicht ausgeführt: Es ist kein Ziel verbunden.
aviso-teste = Beim Wiederherstellungstest von „{ $plano }“ wurden Probleme gefunden. Öffnen Sie die App, um sie anzuzeigen.
aviso-atencao = Die Sicherung „{ $plano }“ braucht Ihre Aufmerksamkeit: { $mensagem }

## Befehlszeile
cli-sobre = Tavori Backup: einfache, geprüfte Sicherungen.
cli-ajuda-fazer = Jetzt eine Sicherung eines Plans ausführen.
cli-ajuda-listar = Die an einem Datum gesicherten Dateien auflisten.
cli-ajuda-restaurar = Dateien aus einer Sicherung wiederherstellen.
cli-ajuda-testar = Die Wiederherstellung einer Stichprobe von Dateien testen.
cli-ajuda-idioma = Sprache der Meldungen.
cli-ajuda-situacao = Anzeigen, ob jeder Plan geschützt ist.
cli-ajuda-destino = Zielordner.
cli-ajuda-plano = Name des Plans.
cli-ajuda-computador = Name dieses Computers.
cli-ajuda-senha = Passwort einer verschlüsselten Sicherung.
cli-ajuda-origens = Zu schützende Ordner.
cli-ajuda-excluir = Muster für Dateien, die ausgelassen werden.
cli-ajuda-dias = Anzahl der Tage, die frühere Versionen aufbewahrt werden.
cli-ajuda-json = Antwort im JSON-Format.
cli-ajuda-pasta = Ordner, der aufgelistet wird.
cli-ajuda-data = Datum der Sicherung, die verwendet wird.
cli-ajuda-item = Datei oder Ordner zum Wiederherstellen.
cli-ajuda-para = Ordner, in den wiederhergestellt wird.
cli-ajuda-substituir = Abweichende Dateien ersetzen.
cli-ajuda-amostra = Anzahl der Dateien, die der Test wiederherstellt.
cli-feito = Fertig.
cli-feito-resumo = Fertig. Die Zusammenfassung steht oben.
cli-pasta-arquivos = Ordner mit Dateien
cli-criptografado = verschlüsselt
cli-sem-cripto = nicht verschlüsselt
cli-linha-data = Sicherung von diesem Datum
cli-outro-nome = Unter einem anderen Namen gespeichert.
cli-sem-planos = Es gibt noch keine Pläne.
