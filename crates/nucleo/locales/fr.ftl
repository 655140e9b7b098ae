# Tavori Backup
# Messages en français (fr).

## Erreurs de sauvegarde
erro-destino-ausente = La destination { $destino } n’est pas connectée ou n’existe pas.
erro-senha-necessaria = Cette sauvegarde est chiffrée. Saisissez le mot de passe.
erro-senha-errada = Ce mot de passe n’ouvre pas cette sauvegarde.
erro-em-andamento = Une sauvegarde de ce plan est déjà en cours.
erro-destino-inexistente = Cette destination n’existe pas.
erro-sem-backup-em = Il n’y a aucune sauvegarde Tavori Backup dans { $pasta }.
erro-descricao-danificada = La description de la sauvegarde dans { $pasta } est endommagée : { $erro }
erro-versao-nova = Cette sauvegarde a été créée par une version plus récente de Tavori Backup. Mettez l’application à jour.
erro-lista-danificada = La liste de la sauvegarde est endommagée : { $erro }
erro-data-sumiu = La sauvegarde du { $data } n’existe plus.
erro-lista-data-danificada = La liste de la sauvegarde du { $data } est endommagée : { $erro }
erro-copia-nao-confere = la copie écrite ne correspond pas à l’original (SHA-256 différent)
erro-nada-restaurar = Il n’y a rien à restaurer avec cette sélection.
erro-restaurar-dentro = Choisissez un dossier situé hors de la sauvegarde pour y restaurer les fichiers.
erro-guardado-nao-confere = le fichier sauvegardé ne correspond pas à l’original (SHA-256 différent) ; il a peut-être été endommagé sur la destination
erro-cifrar = échec du chiffrement
erro-sal = sel non valide
erro-cifrado-incompleto = fichier chiffré incomplet
erro-nao-e-tbk = ce n’est pas un fichier Tavori Backup
erro-cifrado-danificado = fichier chiffré endommagé ou mot de passe incorrect
erro-leitura-fim = lecture au-delà de la fin du fichier

## Problèmes sur un fichier (affichés après le nom du fichier)
prob-nao-leu = impossible de le lire : { $erro }
prob-so-nuvem = se trouve uniquement dans le cloud (non téléchargé sur cet ordinateur)
prob-versao-anterior = impossible de conserver la version précédente : { $erro }
prob-apagado = impossible de conserver le fichier supprimé : { $erro }
prob-aberto = est ouvert dans un autre programme et n’a pas pu être lu (fermez ce programme et relancez la sauvegarde)
prob-sem-permissao = pas d’autorisation de lecture
prob-sem-espaco = la destination n’a plus d’espace libre
prob-nome-longo-cifrado = le nom du fichier est trop long pour être sauvegardé chiffré (donnez-lui un nom plus court)
prob-sumiu = a été supprimé ou déplacé pendant la sauvegarde
prob-nao-conferiu = la vérification de la copie a échoué : { $erro }
prob-versao-fora = cette version ne figure plus dans la sauvegarde (durée de conservation dépassée ou suppression sur la destination)
prob-nao-achou = le fichier est introuvable sur la destination
prob-nome-invalido = le nom du fichier n’est pas un texte valide : le fichier ne peut pas être sauvegardé (renommez-le)
prob-nome-caixa = un autre fichier du même nom, qui ne diffère que par les majuscules et les minuscules, occupe déjà cette place sur la destination, qui ne les distingue pas
prob-registro-alheio = le journal des modifications ne correspondait pas au fichier estado.json de cette sauvegarde et n’a pas été appliqué ; il a été mis de côté sous le nom { $arquivo }

## Journal de la sauvegarde, de la restauration et du test ; bilan de l’exécution
diario-lendo = { $n ->
    [one] Lecture de { $n } dossier choisi.
   *[other] Lecture de { $n } dossiers choisis.
}
diario-origem-sumiu = Le dossier { $pasta } est introuvable. Ce qui en avait déjà été sauvegardé reste dans la sauvegarde.
diario-comparar = { $vistos ->
    [one] { $vistos } fichier trouvé
   *[other] { $vistos } fichiers trouvés
} ; { $novos ->
    [one] { $novos } nouveau ou modifié
   *[other] { $novos } nouveaux ou modifiés
} ({ $tamanho }) ; { $sumidos ->
    [one] { $sumidos } supprimé
   *[other] { $sumidos } supprimés
} depuis la dernière sauvegarde.
diario-prazo = { $dias ->
    [one] Conservation de { $dias } jour
   *[other] Conservation de { $dias } jours
} : suppression de { $versoes } dossier(s) d’anciennes versions et de { $listas } liste(s).
diario-interrompido = { $n ->
    [one] Sauvegarde interrompue à votre demande. { $n } fichier copié jusqu’ici reste sauvegardé.
   *[other] Sauvegarde interrompue à votre demande. { $n } fichiers copiés jusqu’ici restent sauvegardés.
}
diario-concluido = Sauvegarde terminée : { $arquivos ->
    [one] { $arquivos } fichier protégé
   *[other] { $arquivos } fichiers protégés
}, { $copiados ->
    [one] { $copiados } copié cette fois
   *[other] { $copiados } copiés cette fois
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Sauvegarde terminée, mais { $n } fichier n’a pas pu être copié. Consultez la liste.
   *[other] Sauvegarde terminée, mais { $n } fichiers n’ont pas pu être copiés. Consultez la liste.
}
diario-destino = Destination : { $destino }
diario-restaurando = { $n ->
    [one] Restauration de { $n } fichier de la sauvegarde du { $data }.
   *[other] Restauration de { $n } fichiers de la sauvegarde du { $data }.
}
diario-restaurados = { $n ->
    [one] { $n } fichier restauré et vérifié
   *[other] { $n } fichiers restaurés et vérifiés
} ; { $iguais ->
    [one] { $iguais } était déjà identique.
   *[other] { $iguais } étaient déjà identiques.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } fichier restauré
   *[other] { $n } fichiers restaurés
} ; { $falhas ->
    [one] { $falhas } n’a pas pu être restauré.
   *[other] { $falhas } n’ont pas pu être restaurés.
}
diario-teste-vazio = La sauvegarde est encore vide ; il n’y a rien à tester.
diario-teste-ok = { $n ->
    [one] Test de restauration réussi : { $n } fichier ({ $tamanho }) restauré et vérifié.
   *[other] Test de restauration réussi : { $n } fichiers ({ $tamanho }) restaurés et vérifiés.
}
diario-teste-falhou = { $n ->
    [one] Le test de restauration a relevé { $n } problème. Faites une nouvelle sauvegarde complète sur cette destination.
   *[other] Le test de restauration a relevé { $n } problèmes. Faites une nouvelle sauvegarde complète sur cette destination.
}
execucao-interrompido = Interrompu à votre demande.
execucao-parcial = { $n ->
    [one] { $n } fichier n’a pas pu être copié.
   *[other] { $n } fichiers n’ont pas pu être copiés.
}
restaurado-sufixo = restauré

## Fichier LISEZMOI écrit dans chaque sauvegarde sur la destination
leia-me-arquivo = LISEZMOI.txt
leia-me =
    Sauvegarde réalisée par Tavori Backup (https://tavori-backup.example)

    Ne modifiez, ne déplacez ni ne supprimez aucun fichier de ce dossier : l’application s’appuie sur les listes
    pour savoir ce qui a déjà été copié et pour revenir à n’importe quelle date sauvegardée.

    - atual/    la version la plus récente de chaque fichier, dans les mêmes dossiers que sur l’ordinateur
    - versoes/  les versions précédentes et les fichiers supprimés, classés selon la date de leur remplacement
    - indices/  la liste de chaque sauvegarde, pour tout restaurer tel que c’était à une date donnée

    Si la sauvegarde n’est pas chiffrée, les fichiers des dossiers atual/ et versoes/ s’ouvrent normalement,
    même sans l’application. Si elle est chiffrée (fichiers .tbk), seul Tavori Backup peut les ouvrir, avec le mot de passe.

## Vérification du plan
plano-sem-nome = Donnez un nom au plan.
plano-sem-origem = Choisissez au moins un dossier à protéger.
plano-sem-destino = Choisissez au moins une destination.
plano-destinos-demais = Choisissez 8 destinations au maximum.
plano-prazo-minimo = Conservez les versions pendant au moins 1 jour.
plano-prazo-maximo = Conservez les versions pendant 3650 jours au maximum.
plano-horario = Heure non valide.
plano-destino-dentro = La destination { $destino } se trouve dans un dossier protégé. Choisissez un autre emplacement.
plano-destino-igual = La destination ne peut pas être le dossier que vous protégez.

## Êtes-vous protégé ?
sit-nunca = Il n’existe encore aucune sauvegarde complète de ce plan.
sit-muito-antigo = La dernière sauvegarde date d’il y a { $dias } jours.
sit-atrasado-dias = { $n ->
    [one] La dernière sauvegarde date d’il y a { $n } jour, plus longtemps que prévu.
   *[other] La dernière sauvegarde date d’il y a { $n } jours, plus longtemps que prévu.
}
sit-atrasado-horas = { $n ->
    [one] La dernière sauvegarde date d’il y a { $n } heure, plus longtemps que prévu.
   *[other] La dernière sauvegarde date d’il y a { $n } heures, plus longtemps que prévu.
}
sit-falhou = La dernière sauvegarde ne s’est pas terminée : { $mensagem }
sit-parcial = { $n ->
    [one] Lors de la dernière sauvegarde, { $n } fichier n’a pas pu être copié.
   *[other] Lors de la dernière sauvegarde, { $n } fichiers n’ont pas pu être copiés.
}
sit-destino-ausente = La destination { $destino } n’est pas connectée.
sit-um-destino = Il n’y a qu’une seule destination. Une deuxième copie placée ailleurs vous protège contre le vol, l’incendie et les rançongiciels.
sit-teste-falhou = Le dernier test de restauration a relevé des problèmes.
sit-teste-antigo = La restauration n’a pas été testée depuis plus d’un mois.
sit-sem-teste = La restauration n’a pas encore été testée.
sit-sem-teste-agora = La restauration n’a pas encore été testée. Testez-la maintenant.
sit-protegido = Protégé
sit-atencao = Attention requise
sit-desprotegido = Non protégé

## Planificateur de tâches Windows
agenda-descricao = Sauvegarde automatique du plan « { $plano } » (Tavori Backup).
agenda-recusou = le Planificateur de tâches a refusé la tâche : { $erro }
agenda-so-windows = La planification automatique ne fonctionne que sous Windows.

## Commandes de l’application
app-config-ler = Impossible de lire les paramètres : { $erro }
app-config-salvar = Impossible d’enregistrer les paramètres : { $erro }
app-plano-sumiu = Ce plan n’existe plus.
app-crie-senha = Créez le mot de passe de la sauvegarde chiffrée.
app-destino-sem-cripto = La sauvegarde déjà présente sur cette destination n’est pas chiffrée. Choisissez une autre destination.
app-chave-guardar = Impossible d’enregistrer la clé sur cet ordinateur : { $erro }
app-agenda-falhou = Le plan a été enregistré, mais la planification automatique a échoué : { $erro }
app-nao-cripto = Cette sauvegarde n’est pas chiffrée.
app-conecte-destino = Connectez une destination qui contient la sauvegarde pour vérifier le mot de passe.
app-ocupado = Attendez la fin de l’opération en cours.
app-sem-backup-destino = Il n’y a pas encore de sauvegarde de ce plan sur cette destination.
app-pasta-inexistente = Choisissez un dossier qui existe.
app-disco = Disque { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = Ce fichier ou dossier n’existe pas.
app-id-repetido = L’identifiant de ce plan partagerait son dossier de sauvegarde avec le plan « { $plano } ». Choisissez un autre identifiant.

## Dossiers suggérés
pasta-documentos = Documents
pasta-imagens = Images
pasta-area-de-trabalho = Bureau
pasta-videos = Vidéos
pasta-musicas = Musique
pasta-downloads = Téléchargements

## Notifications de l’exécution planifiée
aviso-sem-destino = La sauvegarde « { $plano } » n’a pas été effectuée : aucune destination n’est connectée.
aviso-teste = Le test de restauration de « { $plano } » a relevé des problèmes. Ouvrez l’application pour les voir.
aviso-atencao = La sauvegarde « { $plano } » demande votre attention : { $mensagem }

## Ligne de commande
cli-sobre = Tavori Backup : des sauvegardes simples et vérifiées.
cli-ajuda-fazer = Lancer maintenant la sauvegarde d’un plan.
cli-ajuda-listar = Lister les fichiers sauvegardés à une date donnée.
cli-ajuda-restaurar = Restaurer des fichiers à partir d’une sauvegarde.
cli-ajuda-testar = Tester la restauration d’un échantillon de fichiers.
cli-ajuda-idioma = Langue des messages.
cli-ajuda-situacao = Indiquer si chaque plan est protégé.
cli-ajuda-destino = Dossier de destination.
cli-ajuda-plano = Nom du plan.
cli-ajuda-computador = Nom de cet ordinateur.
cli-ajuda-senha = Mot de passe d’une sauvegarde chiffrée.
cli-ajuda-origens = Dossiers à protéger.
cli-ajuda-excluir = Modèles des fichiers à exclure.
cli-ajuda-dias = Nombre de jours de conservation des versions précédentes.
cli-ajuda-json = Répondre en JSON.
cli-ajuda-pasta = Dossier à lister.
cli-ajuda-data = Date de la sauvegarde à utiliser.
cli-ajuda-item = Fichier ou dossier à restaurer.
cli-ajuda-para = Dossier dans lequel restaurer.
cli-ajuda-substituir = Remplacer les fichiers qui diffèrent.
cli-ajuda-amostra = Nombre de fichiers que le test restaure.
cli-feito = Terminé.
cli-feito-resumo = Terminé. Consultez le résumé ci-dessus.
cli-pasta-arquivos = Dossier contenant des fichiers
cli-criptografado = chiffré
cli-sem-cripto = non chiffré
cli-linha-data = Sauvegarde de cette date
cli-outro-nome = Enregistré sous un autre nom.
cli-sem-planos = Il n’y a encore aucun plan.
