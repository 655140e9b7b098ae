# Tavori Backup
# Mensajes en español (es).

## Errores de la copia de seguridad
erro-destino-ausente = El destino { $destino } no está conectado o no existe.
erro-senha-necessaria = Esta copia de seguridad está cifrada. Escriba la contraseña.
erro-senha-errada = La contraseña no abre esta copia de seguridad.
erro-em-andamento = Ya hay una copia de seguridad de este plan en curso.
erro-destino-inexistente = El destino no existe.
erro-sem-backup-em = No hay ninguna copia de seguridad de Tavori Backup en { $pasta }.
erro-descricao-danificada = La descripción de la copia de seguridad en { $pasta } está dañada: { $erro }
erro-versao-nova = Esta copia de seguridad se hizo con una versión más reciente de Tavori Backup. Actualice la aplicación.
erro-lista-danificada = La lista de la copia de seguridad está dañada: { $erro }
erro-data-sumiu = La copia de seguridad del { $data } ya no existe.
erro-lista-data-danificada = La lista de la copia de seguridad del { $data } está dañada: { $erro }
erro-copia-nao-confere = la copia grabada no coincide con el original (SHA-256 distinto)
erro-nada-restaurar = No hay nada que restaurar con esta selección.
erro-restaurar-dentro = Para restaurar, elija una carpeta que esté fuera de la copia de seguridad.
erro-guardado-nao-confere = el archivo guardado no coincide con el original (SHA-256 distinto); puede haberse dañado en el destino
erro-cifrar = error al cifrar
erro-sal = sal no válida
erro-cifrado-incompleto = archivo cifrado incompleto
erro-nao-e-tbk = no es un archivo de Tavori Backup
erro-cifrado-danificado = archivo cifrado dañado o contraseña incorrecta
erro-leitura-fim = lectura más allá del final

## Problemas con un archivo (se muestran después del nombre del archivo)
prob-nao-leu = no se pudo leer: { $erro }
prob-so-nuvem = solo está en la nube (no se ha descargado en este equipo)
prob-versao-anterior = no se pudo guardar la versión anterior: { $erro }
prob-apagado = no se pudo guardar el archivo eliminado: { $erro }
prob-aberto = está abierto en otro programa y no se pudo leer (cierre el programa y vuelva a ejecutar la copia)
prob-sem-permissao = sin permiso de lectura
prob-sem-espaco = el destino se quedó sin espacio
prob-nome-longo-cifrado = el nombre del archivo es demasiado largo para guardarlo cifrado (póngale un nombre más corto)
prob-sumiu = se eliminó o se movió durante la copia de seguridad
prob-nao-conferiu = la copia no superó la verificación: { $erro }
prob-versao-fora = esta versión ya no está en la copia de seguridad (venció el plazo o se eliminó del destino)
prob-nao-achou = el archivo no se encontró en el destino
prob-nome-invalido = el nombre del archivo no es un texto válido y el archivo no se puede guardar (cambie el nombre del archivo)
prob-nome-caixa = otro archivo con el mismo nombre, que solo se diferencia en mayúsculas y minúsculas, ya ocupa este lugar en el destino, que no las distingue
prob-registro-alheio = el registro de cambios no correspondía al estado.json de esta copia de seguridad y no se aplicó; se guardó aparte como { $arquivo }

## Registro de la copia de seguridad, la restauración y la prueba; resumen de la ejecución
diario-lendo = { $n ->
    [one] Leyendo { $n } carpeta seleccionada.
   *[other] Leyendo { $n } carpetas seleccionadas.
}
diario-origem-sumiu = No se encontró la carpeta { $pasta }. Lo que ya se había guardado de ella sigue en la copia de seguridad.
diario-comparar = { $vistos ->
    [one] { $vistos } archivo encontrado
   *[other] { $vistos } archivos encontrados
}; { $novos ->
    [one] { $novos } nuevo o modificado
   *[other] { $novos } nuevos o modificados
} ({ $tamanho }); { $sumidos ->
    [one] { $sumidos } eliminado
   *[other] { $sumidos } eliminados
} desde la última copia de seguridad.
diario-prazo = { $dias ->
    [one] Plazo de { $dias } día
   *[other] Plazo de { $dias } días
}: se eliminaron { $versoes } carpeta(s) de versiones antiguas y { $listas } lista(s).
diario-interrompido = { $n ->
    [one] Copia de seguridad interrumpida a petición del usuario. { $n } archivo copiado hasta ahora queda guardado.
   *[other] Copia de seguridad interrumpida a petición del usuario. Los { $n } archivos copiados hasta ahora quedan guardados.
}
diario-concluido = Copia de seguridad finalizada: { $arquivos ->
    [one] { $arquivos } archivo protegido
   *[other] { $arquivos } archivos protegidos
}, { $copiados ->
    [one] { $copiados } copiado ahora
   *[other] { $copiados } copiados ahora
} ({ $tamanho }).
diario-concluido-problemas = { $n ->
    [one] Copia de seguridad finalizada con { $n } archivo que no se pudo copiar. Consulte la lista.
   *[other] Copia de seguridad finalizada con { $n } archivos que no se pudieron copiar. Consulte la lista.
}
diario-destino = Destino: { $destino }
diario-restaurando = { $n ->
    [one] Restaurando { $n } archivo de la copia de seguridad del { $data }.
   *[other] Restaurando { $n } archivos de la copia de seguridad del { $data }.
}
diario-restaurados = { $n ->
    [one] { $n } archivo restaurado y verificado
   *[other] { $n } archivos restaurados y verificados
}; { $iguais ->
    [one] { $iguais } ya era idéntico.
   *[other] { $iguais } ya eran idénticos.
}
diario-restaurados-falhas = { $n ->
    [one] { $n } archivo restaurado
   *[other] { $n } archivos restaurados
}; { $falhas ->
    [one] { $falhas } no se pudo restaurar.
   *[other] { $falhas } no se pudieron restaurar.
}
diario-teste-vazio = La copia de seguridad todavía está vacía; no hay nada que probar.
diario-teste-ok = { $n ->
    [one] Prueba de restauración superada: { $n } archivo ({ $tamanho }) restaurado y verificado.
   *[other] Prueba de restauración superada: { $n } archivos ({ $tamanho }) restaurados y verificados.
}
diario-teste-falhou = { $n ->
    [one] Prueba de restauración con { $n } problema. Haga una nueva copia de seguridad completa en este destino.
   *[other] Prueba de restauración con { $n } problemas. Haga una nueva copia de seguridad completa en este destino.
}
execucao-interrompido = Interrumpido a petición del usuario.
execucao-parcial = { $n ->
    [one] { $n } archivo no se pudo copiar.
   *[other] { $n } archivos no se pudieron copiar.
}
restaurado-sufixo = restaurado

## Archivo LEEME que se guarda en cada copia de seguridad del destino
leia-me-arquivo = LEEME.txt
leia-me =
    Copia de seguridad hecha con Tavori Backup (https://tavori-backup.example)

    No modifique, mueva ni elimine archivos dentro de esta carpeta: la aplicación usa las listas
    para saber qué se ha copiado ya y para volver a cualquier fecha guardada.

    - atual/    la versión más reciente de cada archivo, en las mismas carpetas del equipo
    - versoes/  versiones anteriores y archivos eliminados, por la fecha en que se sustituyeron
    - indices/  la lista de cada copia de seguridad, para restaurar todo tal como estaba en una fecha

    Si la copia de seguridad no está cifrada, los archivos de atual/ y versoes/ se abren con normalidad,
    incluso sin la aplicación. Si está cifrada (archivos .tbk), solo Tavori Backup con la contraseña puede abrirlos.

## Validación del plan
plano-sem-nome = Asigne un nombre al plan.
plano-sem-origem = Elija al menos una carpeta que proteger.
plano-sem-destino = Elija al menos un destino.
plano-destinos-demais = Elija como máximo 8 destinos.
plano-prazo-minimo = Conserve las versiones durante al menos 1 día.
plano-prazo-maximo = Conserve las versiones durante 3650 días como máximo.
plano-horario = Hora no válida.
plano-destino-dentro = El destino { $destino } está dentro de una carpeta protegida. Elija otro lugar.
plano-destino-igual = El destino no puede ser la misma carpeta que se está protegiendo.

## ¿Está protegido?
sit-nunca = Todavía no hay ninguna copia de seguridad completa de este plan.
sit-muito-antigo = La última copia de seguridad fue hace { $dias } días.
sit-atrasado-dias = { $n ->
    [one] La última copia de seguridad fue hace { $n } día — más tiempo del previsto.
   *[other] La última copia de seguridad fue hace { $n } días — más tiempo del previsto.
}
sit-atrasado-horas = { $n ->
    [one] La última copia de seguridad fue hace { $n } hora — más tiempo del previsto.
   *[other] La última copia de seguridad fue hace { $n } horas — más tiempo del previsto.
}
sit-falhou = La última copia de seguridad no terminó: { $mensagem }
sit-parcial = { $n ->
    [one] En la última copia de seguridad, { $n } archivo no se pudo copiar.
   *[other] En la última copia de seguridad, { $n } archivos no se pudieron copiar.
}
sit-destino-ausente = El destino { $destino } no está conectado.
sit-um-destino = Solo hay un destino. Una segunda copia en otro lugar protege contra robos, incendios y ransomware.
sit-teste-falhou = La última prueba de restauración encontró problemas.
sit-teste-antigo = Hace más de un mes que no se prueba la restauración.
sit-sem-teste = La restauración todavía no se ha probado.
sit-sem-teste-agora = La restauración todavía no se ha probado. Pruébela ahora.
sit-protegido = Protegido
sit-atencao = Requiere atención
sit-desprotegido = Sin protección

## Programador de tareas de Windows
agenda-descricao = Copia de seguridad automática del plan "{ $plano }" (Tavori Backup).
agenda-recusou = el Programador de tareas lo rechazó: { $erro }
agenda-so-windows = La programación automática solo funciona en Windows.

## Comandos de la aplicación
app-config-ler = No se pudo leer la configuración: { $erro }
app-config-salvar = No se pudo guardar la configuración: { $erro }
app-plano-sumiu = Este plan ya no existe.
app-crie-senha = Cree la contraseña de la copia de seguridad cifrada.
app-destino-sem-cripto = La copia de seguridad que ya existe en este destino no está cifrada. Elija otro destino.
app-chave-guardar = No se pudo guardar la clave en este equipo: { $erro }
app-agenda-falhou = El plan se guardó, pero la programación automática falló: { $erro }
app-nao-cripto = Esta copia de seguridad no está cifrada.
app-conecte-destino = Conecte un destino que tenga la copia de seguridad para comprobar la contraseña.
app-ocupado = Espere a que termine lo que está en curso.
app-sem-backup-destino = Todavía no hay ninguna copia de seguridad de este plan en este destino.
app-pasta-inexistente = Elija una carpeta que exista.
app-disco = Disco { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = Este archivo o carpeta no existe.
app-id-repetido = El identificador de este plan compartiría la carpeta de copia con el plan "{ $plano }". Elija otro identificador.

## Carpetas sugeridas
pasta-documentos = Documentos
pasta-imagens = Imágenes
pasta-area-de-trabalho = Escritorio
pasta-videos = Vídeos
pasta-musicas = Música
pasta-downloads = Descargas

## Notificaciones de la ejecución programada
aviso-sem-destino = La copia de seguridad de "{ $plano }" no se ejecutó: no hay ningún destino conectado.
aviso-teste = La prueba de restauración de "{ $plano }" encontró problemas. Abra la aplicación para verlos.
aviso-atencao = La copia de seguridad de "{ $plano }" requiere atención: { $mensagem }

## Línea de comandos
cli-sobre = Tavori Backup: copias de seguridad sencillas y verificadas.
cli-ajuda-fazer = Hace ahora la copia de seguridad de un plan.
cli-ajuda-listar = Muestra los archivos guardados en una fecha.
cli-ajuda-restaurar = Restaura archivos de una copia de seguridad.
cli-ajuda-testar = Prueba la restauración de una muestra de archivos.
cli-ajuda-idioma = Idioma de los mensajes.
cli-ajuda-situacao = Muestra si cada plan está protegido.
cli-ajuda-destino = Carpeta de destino.
cli-ajuda-plano = Nombre del plan.
cli-ajuda-computador = Nombre de este equipo.
cli-ajuda-senha = Contraseña de una copia de seguridad cifrada.
cli-ajuda-origens = Carpetas que se van a proteger.
cli-ajuda-excluir = Patrones de los archivos que se excluyen.
cli-ajuda-dias = Días durante los que se conservan las versiones anteriores.
cli-ajuda-json = Responde en JSON.
cli-ajuda-pasta = Carpeta que se va a mostrar.
cli-ajuda-data = Fecha de la copia de seguridad que se va a usar.
cli-ajuda-item = Archivo o carpeta que se va a restaurar.
cli-ajuda-para = Carpeta donde se restaura.
cli-ajuda-substituir = Reemplaza los archivos que sean distintos.
cli-ajuda-amostra = Cuántos archivos restaura la prueba.
cli-feito = Listo.
cli-feito-resumo = Listo. Consulte el resumen anterior.
cli-pasta-arquivos = Carpeta con archivos
cli-criptografado = cifrado
cli-sem-cripto = sin cifrar
cli-linha-data = Copia de seguridad de esta fecha
cli-outro-nome = Guardado con otro nombre.
cli-sem-planos = Todavía no hay planes.
