# Tavori Backup : textes des écrans (backup-telas.ftl)
# Textes en français (fr).

## Barre de titre
tb-idioma = Langue
tb-tema = Passer du thème clair au thème sombre
tb-minimizar = Réduire
tb-maximizar = Agrandir
tb-fechar = Fermer

## Niveaux de protection
nivel-protegido-titulo = Vous êtes protégé
nivel-protegido-chip = Protégé
nivel-atencao-titulo = Votre sauvegarde demande votre attention
nivel-atencao-chip = Attention
nivel-desprotegido-titulo = Vos fichiers ne sont pas protégés
nivel-desprotegido-chip = Non protégé

## Types de destination
tipo-disco = Disque externe ou clé USB
tipo-rede = Dossier réseau ou NAS
tipo-nuvem = Dossier synchronisé avec le cloud

## Planification
agenda-manual = Uniquement à la demande
agenda-horas = { $n ->
    [one] Toutes les heures
   *[other] Toutes les { $n } heures
}
agenda-diaria = Tous les jours à { $hora }

## Nombres et durées
arquivos = { $n ->
    [one] { $num } fichier
   *[other] { $num } fichiers
}
dias = { $n ->
    [one] { $n } jour
   *[other] { $n } jours
}
um-ano = 1 an
tempo-nunca = jamais
tempo-agora = à l’instant

## Barre latérale
nav-protecao = Protection
nav-restaurar = Restaurer
nav-novo = Nouveau plan
nav-aria = Navigation principale
sobre-versao = Version { $versao } · { $computador }

## Tableau de bord
painel-pergunta = Êtes-vous protégé ?
painel-protegido = { $arquivos } ({ $tamanho }) avec une copie vérifiée. Aucune sauvegarde n’est une garantie absolue : gardez aussi une deuxième copie ailleurs.
painel-atencao = Les sauvegardes existent, mais un point ci-dessous a besoin de vous pour qu’elles restent utiles.
painel-desprotegido = Sans sauvegarde récente et vérifiée, une panne de disque ou un rançongiciel emporte vos fichiers.

## Bienvenue
boas-eyebrow = Bienvenue dans Tavori Backup
boas-titulo = Protégeons vos fichiers
boas-lead = En quelques étapes, vous choisissez quoi sauvegarder et où. Ensuite, Tavori Backup s’occupe du reste tout seul, vérifie chaque copie et vous prévient quand quelque chose a besoin de vous.
boas-p1-t = Revenez en arrière
boas-p1 = Les fichiers modifiés ou supprimés sont conservés aussi longtemps que vous le souhaitez.
boas-p2-t = Copies vérifiées
boas-p2 = Chaque fichier copié est relu et comparé à l’original.
boas-p3-t = Restauration testée
boas-p3 = Une fois par semaine, un échantillon est restauré pour prouver que la sauvegarde fonctionne vraiment.
boas-nota = Sans chiffrement, la sauvegarde est rangée dans des dossiers ordinaires sur la destination et s’ouvre même sans Tavori Backup.
boas-rodape = Cela prend moins d’une minute. Rien n’est copié avant votre confirmation.
boas-criar = Créer ma première sauvegarde

## Carte du plan
plano-cripto = Chiffré
plano-editar-dica = Modifier les dossiers, la destination, l’horaire ou la durée
plano-editar = Modifier
plano-testar = Tester la restauration
plano-fazer = Sauvegarder maintenant
senha-titulo = Mot de passe requis.
senha-texto = Cette sauvegarde est chiffrée et sa clé n’est pas enregistrée sur cet ordinateur. Saisissez le mot de passe pour continuer.
senha-placeholder = Mot de passe de la sauvegarde
senha-conferir = Valider
metrica-ultimo = Dernière sauvegarde
metrica-protegido = Fichiers protégés
metrica-arquivos = { $n ->
    [one] fichier · { $tamanho }
   *[other] fichiers · { $tamanho }
}
metrica-teste = Dernier test
metrica-teste-auto = Test automatique chaque semaine
metrica-teste-manual = Uniquement à la demande
metrica-versoes = Versions précédentes
metrica-versoes-dica = Jusqu’où remonter dans le temps
destino-livres = { $tamanho } libres
destino-conectado = Connecté
destino-nao-conectado = Non connecté
plano-tirar-pergunta = Retirer ce plan ? Les sauvegardes déjà faites restent sur la destination.
plano-manter = Garder
plano-tirar-sim = Oui, retirer
plano-tirar = Retirer le plan
plano-tirado = Le plan { $nome } a été retiré.

## Assistant du plan
passos = Étapes du plan
passo-1 = Quoi protéger
passo-2 = Où
passo-3 = Quand et comment
passo-4 = Vérifier
plano-padrao = Mes fichiers
origem-titulo = Que voulez-vous protéger ?
origem-lead = Choisissez les dossiers qui contiennent les fichiers que vous ne pouvez pas perdre. Tout ce qu’ils contiennent entre dans la sauvegarde.
origem-outra = Autre dossier
origem-outra-dica = Choisir sur l’ordinateur
origem-dialogo = Choisissez les dossiers à protéger
origem-onedrive = Les fichiers présents uniquement dans le cloud (OneDrive et autres) restent en dehors tant qu’ils ne sont pas téléchargés sur cet ordinateur.
destino-titulo = Où ranger la copie ?
destino-lead = Utilisez un disque externe, un dossier réseau ou un dossier synchronisé avec le cloud. Une copie sur le même disque que les originaux ne survit pas à une panne de ce disque.
destino-livres-de = { $livre } libres sur { $total }
destino-outra = Autre emplacement
destino-outra-dica = Un disque, un dossier réseau ou un NAS
destino-dialogo = Choisissez où ranger la sauvegarde
quando-titulo = Quand sauvegarder ?
quando-lead = Chaque sauvegarde ne copie que ce qui a changé : elle peut donc tourner souvent sans vous gêner.
quando-diaria-t = Tous les jours
quando-diaria = Une fois par jour, à l’heure de votre choix.
quando-horas-t = Plusieurs fois par jour
quando-horas = Pour les fichiers qui changent beaucoup dans la journée.
quando-manual-t = Seulement quand je le demande
quando-manual = Vous lancez la sauvegarde avec le bouton, quand vous voulez.
quando-horario = Heure
quando-intervalo = Intervalle
quando-sem-agenda = La planification automatique n’est pas disponible sur cet ordinateur : ouvrez Tavori Backup et lancez la sauvegarde avec le bouton.
versoes-titulo = Combien de temps garder les versions précédentes ?
versoes-texto = Quand un fichier est modifié ou supprimé, sa version précédente reste dans la sauvegarde pendant cette durée.
versoes-aria = Durée de conservation des versions précédentes
extra-titulo = Sécurité
cripto-t = Chiffrer la sauvegarde.
cripto = Personne ne peut ouvrir les fichiers sur la destination sans le mot de passe.
cripto-fixa = Le chiffrement ne peut plus être modifié une fois le plan créé.
cripto-destino-novo = Pour l’activer maintenant, choisissez une destination qui ne contient encore aucune sauvegarde de ce plan.
senha-campo = Mot de passe
senha-repita = Répétez le mot de passe
senha-curta = Utilisez au moins 8 caractères. Une longue phrase est plus facile à retenir et plus difficile à deviner.
senha-diferente = Les deux mots de passe ne sont pas identiques.
senha-aceite-t = J’ai compris que sans le mot de passe, les fichiers sont irrécupérables.
senha-aceite = Même Tavori Backup ne peut pas ouvrir la sauvegarde si le mot de passe est oublié. Conservez-le en lieu sûr.
teste-t = Tester la restauration chaque semaine.
teste = Une fois par semaine, après la sauvegarde, un échantillon de fichiers est restauré et vérifié.
revisar-titulo = Tout est bon ?
revisar-nome = Nom du plan
revisar-pastas = Dossiers
revisar-destino = Destination
revisar-quando = Quand
revisar-versoes = Versions précédentes
revisar-cripto = Chiffrement
revisar-cripto-ligada = Activé
revisar-cripto-desligada = Désactivé
revisar-teste = Test de restauration
revisar-teste-semana = Chaque semaine
revisar-teste-desligado = Uniquement à la demande
revisar-primeiro = La première sauvegarde copie tout et peut prendre un moment. Les suivantes ne copient que ce qui a changé.
cancelar = Annuler
voltar = Retour
pastas-escolhidas = { $n ->
    [one] { $n } dossier choisi
   *[other] { $n } dossiers choisis
}
continuar = Continuer
salvar-alteracoes = Enregistrer les modifications
salvar-primeiro = Enregistrer et lancer la première sauvegarde

## Sauvegarde ou test en cours
rodando-backup = Sauvegarde en cours…
rodando-teste = Test de restauration en cours…
rodando-erro = Cela n’a pas fonctionné
rodando-ok-backup = Sauvegarde terminée
rodando-ok-teste = Restauration testée et validée
rodando-avisos = Terminé avec des avertissements
rodando-amostra = Restauration d’un échantillon de fichiers et vérification de chacun…
preparando = Préparation…
rodando-lendo = Recherche des changements : { $arquivos } lus
rodando-copiando = Copie de { $feitos } sur { $arquivos } · { $bytes } sur { $total }
rodando-limpando = Suppression des versions arrivées à échéance
rodando-continue = Vous pouvez continuer à utiliser l’ordinateur normalement.
teste-ok = Restaurés et vérifiés : { $arquivos } ({ $tamanho }).
teste-falhou = Refaites une sauvegarde vers cette destination et testez à nouveau.
passo-a-passo = Étape par étape ({ $n })
rodando-nota = Chaque fichier copié est relu et comparé à l’original.
parar = Arrêter
parando = Arrêt en cours…
voltar-painel = Retour au tableau de bord
resumo-protegidos = { $n ->
    [one] { $num } fichier protégé ({ $tamanho }).
   *[other] { $num } fichiers protégés ({ $tamanho }).
}
resumo-agora = Cette fois : { $copiados } copiés ({ $tamanho }), { $versoes } versions précédentes conservées, { $apagados } supprimés.
resumo-interrompido = La sauvegarde a été arrêtée avant la fin.
resumo-ausentes = Dossiers introuvables : { $pastas }
resumo-problemas = { $n ->
    [one] { $num } fichier avec un problème
   *[other] { $num } fichiers avec un problème
}

## Restauration
restaurar-eyebrow = Restaurer · { $data }
restaurar-fim = Fichiers restaurés
restaurar-rodando = Restauration…
restaurar-onde = { $n ->
    [one] Où placer l’élément choisi ?
   *[other] Où placer les { $n } éléments choisis ?
}
restaurar-dialogo = Choisissez où placer les fichiers restaurés
restaurar-pasta-t = Dans un dossier de votre choix
restaurar-pasta = Cliquez pour choisir le dossier.
recomendado = Recommandé
restaurar-original-t = À leur emplacement d’origine
restaurar-original = Chaque fichier retourne dans le dossier d’où il vient.
restaurar-subst-t = Remplacer les fichiers différents.
restaurar-subst = Si un fichier du même nom mais au contenu différent existe déjà, il est remplacé. Sans cette option, le fichier restauré est placé à côté, avec « (restauré) » dans son nom.
restaurar-andamento = { $feitos } sur { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } fichier restauré ({ $tamanho }).
   *[other] { $num } fichiers restaurés ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } était déjà identique et n’a pas été touché.
   *[other] { $num } étaient déjà identiques et n’ont pas été touchés.
}
restaurar-renomeados = { $n ->
    [one] { $num } fichier a été enregistré avec « (restauré) » dans son nom pour ne pas remplacer celui qui existait.
   *[other] { $num } fichiers ont été enregistrés avec « (restauré) » dans leur nom pour ne pas remplacer ceux qui existaient.
}
restaurar-falhas = { $n ->
    [one] { $num } fichier n’a pas pu être restauré
   *[other] { $num } fichiers n’ont pas pu être restaurés
}
abrir-pasta = Ouvrir le dossier
restaurar = Restaurer
restaurar-mais = Restaurer d’autres fichiers
restaurar-plano = Plan
restaurar-destino = Destination
nao-conectado = (non connecté)
voltar-para = Revenir à
mais-recente = Le plus récent
sem-backups = Il n’y a encore aucune sauvegarde sur cette destination.
lendo = Lecture…
inicio = Racine
procurar = Rechercher par nom
escolher-item = Choisir { $nome }
nada-com-nome = Aucun fichier de ce nom.
pasta-vazia = Ce dossier est vide.
restaurar-nota = Cochez des fichiers ou des dossiers entiers. Rien n’est remplacé sans votre accord.
desmarcar = Tout décocher
restaurar-n = Restaurer ({ $n })
migalhas-aria = Chemin du dossier

## Données d’exemple (navigateur uniquement)
exemplo-plano = Documents du bureau
exemplo-hd = Disque externe
exemplo-contratos = Contrats
exemplo-relatorios = Rapports
exemplo-orcamento = Budget 2026.xlsx
exemplo-tcc = Mémoire version finale.docx
exemplo-relatorio = Rapport { $n }.pdf
exemplo-teste = Dossier de test
