# Tavori Backup: textos de las pantallas (backup-telas.ftl)
# Textos en español (es).

## Barra de título
tb-idioma = Idioma
tb-tema = Cambiar entre tema claro y oscuro
tb-minimizar = Minimizar
tb-maximizar = Maximizar
tb-fechar = Cerrar

## Niveles de protección
nivel-protegido-titulo = Estás protegido
nivel-protegido-chip = Protegido
nivel-atencao-titulo = Tu copia de seguridad necesita atención
nivel-atencao-chip = Atención
nivel-desprotegido-titulo = Tus archivos están desprotegidos
nivel-desprotegido-chip = Desprotegido

## Tipos de destino
tipo-disco = Disco externo o memoria USB
tipo-rede = Carpeta de red o NAS
tipo-nuvem = Carpeta sincronizada con la nube

## Programación
agenda-manual = Solo cuando lo pidas
agenda-horas = { $n ->
    [one] Cada hora
   *[other] Cada { $n } horas
}
agenda-diaria = Todos los días a las { $hora }

## Números y tiempo
arquivos = { $n ->
    [one] { $num } archivo
   *[other] { $num } archivos
}
dias = { $n ->
    [one] { $n } día
   *[other] { $n } días
}
um-ano = 1 año
tempo-nunca = nunca
tempo-agora = hace un momento

## Barra lateral
nav-protecao = Protección
nav-restaurar = Restaurar
nav-novo = Nuevo plan
nav-aria = Navegación principal
sobre-versao = Versión { $versao } · { $computador }

## Panel
painel-pergunta = ¿Estás protegido?
painel-protegido = { $arquivos } ({ $tamanho }) con copia verificada. Ninguna copia de seguridad es una garantía absoluta: guarda también una segunda copia en otro lugar.
painel-atencao = Las copias existen, pero algo de aquí abajo necesita tu ayuda para que sigan sirviendo.
painel-desprotegido = Sin una copia reciente y verificada, una avería del disco o un ransomware se lleva tus archivos.

## Bienvenida
boas-eyebrow = Te damos la bienvenida a Tavori Backup
boas-titulo = Vamos a proteger tus archivos
boas-lead = En pocos pasos eliges qué guardar y dónde. Después, Tavori Backup se encarga del resto, comprueba cada copia y te avisa cuando algo te necesita.
boas-p1-t = Vuelve atrás en el tiempo
boas-p1 = Los archivos modificados o borrados se conservan durante el plazo que elijas.
boas-p2-t = Copias verificadas
boas-p2 = Cada archivo copiado se vuelve a leer y se compara con el original.
boas-p3-t = Restauración probada
boas-p3 = Una vez por semana se restaura una muestra para demostrar que la copia funciona de verdad.
boas-nota = Sin cifrado, la copia queda en carpetas normales en el destino y se puede abrir incluso sin Tavori Backup.
boas-rodape = Lleva menos de un minuto. No se copia nada hasta que lo confirmes.
boas-criar = Crear mi primera copia

## Tarjeta del plan
plano-cripto = Cifrado
plano-editar-dica = Cambiar carpetas, destino, horario o plazo
plano-editar = Editar
plano-testar = Probar restauración
plano-fazer = Hacer copia ahora
senha-titulo = Se necesita la contraseña.
senha-texto = Esta copia está cifrada y su clave no está guardada en este equipo. Escribe la contraseña para continuar.
senha-placeholder = Contraseña de la copia
senha-conferir = Confirmar
metrica-ultimo = Última copia
metrica-protegido = Archivos protegidos
metrica-arquivos = { $n ->
    [one] archivo · { $tamanho }
   *[other] archivos · { $tamanho }
}
metrica-teste = Última prueba
metrica-teste-auto = Prueba automática cada semana
metrica-teste-manual = Solo cuando lo pidas
metrica-versoes = Versiones anteriores
metrica-versoes-dica = Hasta dónde puedes volver atrás
destino-livres = { $tamanho } libres
destino-conectado = Conectado
destino-nao-conectado = No conectado
plano-tirar-pergunta = ¿Quitar este plan? Las copias ya hechas se quedan en el destino.
plano-manter = Mantener
plano-tirar-sim = Sí, quitar
plano-tirar = Quitar plan
plano-tirado = Se quitó el plan { $nome }.

## Asistente del plan
passos = Pasos del plan
passo-1 = Qué proteger
passo-2 = Dónde
passo-3 = Cuándo y cómo
passo-4 = Revisar
plano-padrao = Mis archivos
origem-titulo = ¿Qué quieres proteger?
origem-lead = Elige las carpetas con los archivos que no puedes perder. Todo lo que haya dentro entra en la copia.
origem-outra = Otra carpeta
origem-outra-dica = Elegir en el equipo
origem-dialogo = Elige las carpetas que quieres proteger
origem-onedrive = Los archivos que solo están en la nube (OneDrive y similares) quedan fuera mientras no se descarguen en este equipo.
destino-titulo = ¿Dónde guardar la copia?
destino-lead = Usa un disco externo, una carpeta de red o una carpeta sincronizada con la nube. Una copia en el mismo disco que los originales no sobrevive a una avería de ese disco.
destino-livres-de = { $livre } libres de { $total }
destino-outra = Otro lugar
destino-outra-dica = Un disco, una carpeta de red o un NAS
destino-dialogo = Elige dónde guardar la copia
quando-titulo = ¿Cuándo hacer la copia?
quando-lead = Cada copia solo lleva lo que ha cambiado, así que puede hacerse a menudo sin molestar.
quando-diaria-t = Todos los días
quando-diaria = Una vez al día, a la hora que elijas.
quando-horas-t = Varias veces al día
quando-horas = Para quien trabaja mucho con sus archivos a lo largo del día.
quando-manual-t = Solo cuando lo pida
quando-manual = Haces la copia con el botón, cuando quieras.
quando-horario = Hora
quando-intervalo = Intervalo
quando-sem-agenda = La programación automática no está disponible en este equipo: abre Tavori Backup y haz la copia con el botón.
versoes-titulo = ¿Cuánto tiempo guardar las versiones anteriores?
versoes-texto = Cuando un archivo se modifica o se borra, la versión anterior se conserva durante este plazo.
versoes-aria = Plazo de las versiones anteriores
extra-titulo = Seguridad
cripto-t = Cifrar la copia.
cripto = Nadie puede abrir los archivos del destino sin la contraseña.
cripto-fixa = El cifrado no se puede cambiar una vez creado el plan.
cripto-destino-novo = Para activarlo ahora, elige un destino que todavía no tenga copias de este plan.
senha-campo = Contraseña
senha-repita = Repite la contraseña
senha-curta = Usa al menos 8 caracteres. Una frase larga es más fácil de recordar y más difícil de adivinar.
senha-diferente = Las dos contraseñas no coinciden.
senha-aceite-t = Entiendo que sin la contraseña no hay forma de recuperar los archivos.
senha-aceite = Ni siquiera Tavori Backup puede abrir la copia si se olvida la contraseña. Guárdala en un lugar seguro.
teste-t = Probar la restauración cada semana.
teste = Una vez por semana, después de la copia, se restaura y se comprueba una muestra de archivos.
revisar-titulo = ¿Todo listo?
revisar-nome = Nombre del plan
revisar-pastas = Carpetas
revisar-destino = Destino
revisar-quando = Cuándo
revisar-versoes = Versiones anteriores
revisar-cripto = Cifrado
revisar-cripto-ligada = Activado
revisar-cripto-desligada = Desactivado
revisar-teste = Prueba de restauración
revisar-teste-semana = Cada semana
revisar-teste-desligado = Solo cuando lo pidas
revisar-primeiro = La primera copia lo lleva todo y puede tardar un poco. Las siguientes solo copian lo que ha cambiado.
cancelar = Cancelar
voltar = Atrás
pastas-escolhidas = { $n ->
    [one] { $n } carpeta elegida
   *[other] { $n } carpetas elegidas
}
continuar = Continuar
salvar-alteracoes = Guardar cambios
salvar-primeiro = Guardar y hacer la primera copia

## Copia o prueba en curso
rodando-backup = Haciendo la copia…
rodando-teste = Probando la restauración…
rodando-erro = No ha salido bien
rodando-ok-backup = Copia completada
rodando-ok-teste = Restauración probada y aprobada
rodando-avisos = Terminó con avisos
rodando-amostra = Restaurando una muestra de archivos y comprobando cada uno…
preparando = Preparando…
rodando-lendo = Buscando cambios: { $arquivos } leídos
rodando-copiando = Copiando { $feitos } de { $arquivos } · { $bytes } de { $total }
rodando-limpando = Borrando versiones que han superado el plazo
rodando-continue = Puedes seguir usando el equipo con normalidad.
teste-ok = Restaurados y comprobados: { $arquivos } ({ $tamanho }).
teste-falhou = Haz una nueva copia en este destino y vuelve a probar.
passo-a-passo = Paso a paso ({ $n })
rodando-nota = Cada archivo copiado se vuelve a leer y se compara con el original.
parar = Detener
parando = Deteniendo…
voltar-painel = Volver al panel
resumo-protegidos = { $n ->
    [one] { $num } archivo protegido ({ $tamanho }).
   *[other] { $num } archivos protegidos ({ $tamanho }).
}
resumo-agora = Esta vez: { $copiados } copiados ({ $tamanho }), { $versoes } versiones anteriores guardadas, { $apagados } borrados.
resumo-interrompido = La copia se detuvo antes de terminar.
resumo-ausentes = Carpetas no encontradas: { $pastas }
resumo-problemas = { $n ->
    [one] { $num } archivo con problemas
   *[other] { $num } archivos con problemas
}

## Restauración
restaurar-eyebrow = Restaurar · { $data }
restaurar-fim = Archivos restaurados
restaurar-rodando = Restaurando…
restaurar-onde = { $n ->
    [one] ¿Dónde pongo el elemento elegido?
   *[other] ¿Dónde pongo los { $n } elementos elegidos?
}
restaurar-dialogo = Elige dónde poner los archivos restaurados
restaurar-pasta-t = En una carpeta a tu elección
restaurar-pasta = Haz clic para elegir la carpeta.
recomendado = Recomendado
restaurar-original-t = En su lugar de origen
restaurar-original = Cada archivo vuelve a la carpeta de la que salió.
restaurar-subst-t = Reemplazar archivos distintos.
restaurar-subst = Si ya existe un archivo con el mismo nombre y otro contenido, se reemplaza. Sin esta opción, el restaurado se pone al lado, con "(restaurado)" en el nombre.
restaurar-andamento = { $feitos } de { $arquivos }
restaurar-ok = { $n ->
    [one] { $num } archivo restaurado ({ $tamanho }).
   *[other] { $num } archivos restaurados ({ $tamanho }).
}
restaurar-iguais = { $n ->
    [one] { $num } ya era idéntico y se dejó como estaba.
   *[other] { $num } ya eran idénticos y se dejaron como estaban.
}
restaurar-renomeados = { $n ->
    [one] { $num } archivo se guardó con "(restaurado)" en el nombre para no reemplazar el que ya existía.
   *[other] { $num } archivos se guardaron con "(restaurado)" en el nombre para no reemplazar los que ya existían.
}
restaurar-falhas = { $n ->
    [one] { $num } archivo no se pudo restaurar
   *[other] { $num } archivos no se pudieron restaurar
}
abrir-pasta = Abrir la carpeta
restaurar = Restaurar
restaurar-mais = Restaurar más archivos
restaurar-plano = Plan
restaurar-destino = Destino
nao-conectado = (no conectado)
voltar-para = Volver a
mais-recente = Más reciente
sem-backups = Todavía no hay copias en este destino.
lendo = Leyendo…
inicio = Inicio
procurar = Buscar por nombre
escolher-item = Elegir { $nome }
nada-com-nome = Ningún archivo con ese nombre.
pasta-vazia = Esta carpeta está vacía.
restaurar-nota = Marca archivos o carpetas enteras. No se reemplaza nada sin que lo pidas.
desmarcar = Desmarcar todo
restaurar-n = Restaurar ({ $n })
migalhas-aria = Ruta de la carpeta

## Datos de ejemplo (solo en el navegador)
exemplo-plano = Documentos de la oficina
exemplo-hd = Disco externo
exemplo-contratos = Contratos
exemplo-relatorios = Informes
exemplo-orcamento = Presupuesto 2026.xlsx
exemplo-tcc = TFG versión final.docx
exemplo-relatorio = Informe { $n }.pdf
exemplo-teste = Carpeta de prueba
