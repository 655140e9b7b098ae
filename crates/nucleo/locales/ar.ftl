# Tavori Backup
# الرسائل باللغة العربية (ar)

## أخطاء النسخ الاحتياطي
erro-destino-ausente = الوجهة { $destino } غير متصلة أو غير موجودة.
erro-senha-necessaria = هذه النسخة الاحتياطية مشفّرة. أدخل كلمة المرور.
erro-senha-errada = كلمة المرور هذه لا تفتح النسخة الاحتياطية.
erro-em-andamento = هناك نسخ احتياطي لهذه الخطة قيد التشغيل بالفعل.
erro-destino-inexistente = الوجهة غير موجودة.
erro-sem-backup-em = لا توجد نسخة احتياطية من Tavori Backup في { $pasta }.
erro-descricao-danificada = ملف وصف النسخة الاحتياطية في { $pasta } تالف: { $erro }
erro-versao-nova = أُنشئت هذه النسخة الاحتياطية بإصدار أحدث من Tavori Backup. حدّث التطبيق.
erro-lista-danificada = قائمة النسخة الاحتياطية تالفة: { $erro }
erro-data-sumiu = النسخة الاحتياطية بتاريخ { $data } لم تعد موجودة.
erro-lista-data-danificada = قائمة النسخة الاحتياطية بتاريخ { $data } تالفة: { $erro }
erro-copia-nao-confere = النسخة المكتوبة لا تطابق الأصل (قيمة SHA-256 مختلفة)
erro-nada-restaurar = لا يوجد ما يمكن استعادته بهذا الاختيار.
erro-restaurar-dentro = اختر مجلدًا خارج النسخة الاحتياطية لتستعيد الملفات إليه.
erro-guardado-nao-confere = الملف المحفوظ لا يطابق الأصل (قيمة SHA-256 مختلفة)؛ ربما تلف في الوجهة
erro-cifrar = فشل التشفير
erro-sal = قيمة الملح (salt) غير صالحة
erro-cifrado-incompleto = الملف المشفّر غير مكتمل
erro-nao-e-tbk = ليس ملفًا من ملفات Tavori Backup
erro-cifrado-danificado = الملف المشفّر تالف أو كلمة المرور خاطئة
erro-leitura-fim = محاولة قراءة بعد نهاية الملف

## مشكلات ملف واحد (تظهر بعد اسم الملف)
prob-nao-leu = تعذّرت القراءة: { $erro }
prob-so-nuvem = موجود في السحابة فقط (لم يُنزَّل على هذا الكمبيوتر)
prob-versao-anterior = تعذّر حفظ الإصدار السابق: { $erro }
prob-apagado = تعذّر حفظ الملف المحذوف: { $erro }
prob-aberto = مفتوح في برنامج آخر وتعذّرت قراءته (أغلق البرنامج ثم أعد التشغيل)
prob-sem-permissao = لا يوجد إذن بالقراءة
prob-sem-espaco = نفدت المساحة في الوجهة
prob-nome-longo-cifrado = اسم الملف أطول من أن يُحفظ مشفّرًا (أعطِ الملف اسمًا أقصر)
prob-sumiu = حُذف أو نُقل أثناء النسخ الاحتياطي
prob-nao-conferiu = فشل التحقق من النسخة: { $erro }
prob-versao-fora = هذا الإصدار لم يعد موجودًا في النسخة الاحتياطية (انتهت مدة حفظه أو حُذف من الوجهة)
prob-nao-achou = لم يُعثر على الملف في الوجهة
prob-nome-invalido = اسم الملف ليس نصًا صالحًا، لذا لا يمكن حفظ الملف (أعد تسمية الملف)
prob-nome-caixa = ملف آخر بالاسم نفسه، لا يختلف إلا في الأحرف الكبيرة والصغيرة، يشغل هذا المكان بالفعل في الوجهة التي لا تميّز بينها
prob-registro-alheio = سجل التغييرات لا يخص ملف estado.json لهذه النسخة الاحتياطية ولم يُطبَّق؛ حُفظ جانبًا باسم { $arquivo }

## سجل النسخ الاحتياطي والاستعادة والاختبار، وملخص التشغيل
diario-lendo = جارٍ قراءة المجلدات المختارة (العدد: { $n }).
diario-origem-sumiu = لم يُعثر على المجلد { $pasta }. ما حُفظ منه سابقًا يبقى في النسخة الاحتياطية.
diario-comparar = عدد الملفات الموجودة: { $vistos }؛ الجديدة أو المعدّلة منذ آخر نسخة احتياطية: { $novos } ({ $tamanho })؛ المحذوفة منذ آخر نسخة احتياطية: { $sumidos }.
diario-prazo = مدة الحفظ بالأيام: { $dias }. عدد مجلدات الإصدارات القديمة المحذوفة: { $versoes }، وعدد القوائم المحذوفة: { $listas }.
diario-interrompido = أُوقف النسخ الاحتياطي بناءً على طلبك. الملفات المنسوخة حتى الآن تبقى محفوظة (العدد: { $n }).
diario-concluido = اكتمل النسخ الاحتياطي. عدد الملفات المحمية: { $arquivos }، وعدد المنسوخ منها الآن: { $copiados } ({ $tamanho }).
diario-concluido-problemas = اكتمل النسخ الاحتياطي، لكن عدد الملفات التي تعذّر نسخها: { $n }. راجع القائمة.
diario-destino = الوجهة: { $destino }
diario-restaurando = جارٍ استعادة الملفات من النسخة الاحتياطية بتاريخ { $data } (عدد الملفات: { $n }).
diario-restaurados = عدد الملفات المستعادة والمتحقق منها: { $n }؛ وعدد الملفات التي كانت مطابقة من قبل: { $iguais }.
diario-restaurados-falhas = عدد الملفات المستعادة: { $n }؛ وعدد الملفات التي تعذّرت استعادتها: { $falhas }.
diario-teste-vazio = النسخة الاحتياطية ما زالت فارغة؛ لا يوجد ما يمكن اختباره.
diario-teste-ok = نجح اختبار الاستعادة: استُعيدت الملفات وتم التحقق منها (عدد الملفات: { $n }، الحجم: { $tamanho }).
diario-teste-falhou = وجد اختبار الاستعادة مشكلات (العدد: { $n }). أنشئ نسخة احتياطية كاملة جديدة على هذه الوجهة.
execucao-interrompido = أُوقف التشغيل بناءً على طلبك.
execucao-parcial = عدد الملفات التي تعذّر نسخها: { $n }.
restaurado-sufixo = مستعاد

## ملف التعليمات داخل النسخة الاحتياطية
leia-me-arquivo = اقرأني.txt
leia-me =
    نسخة احتياطية أنشأها Tavori Backup (https://tavori-backup.example)

    لا تغيّر الملفات داخل هذا المجلد ولا تنقلها ولا تحذفها: يستخدم التطبيق القوائم
    ليعرف ما نُسخ من قبل وليعود إلى أي تاريخ محفوظ.

    - atual/    أحدث إصدار من كل ملف، في المجلدات نفسها الموجودة على الكمبيوتر
    - versoes/  الإصدارات السابقة والملفات المحذوفة، حسب تاريخ استبدالها
    - indices/  قائمة كل نسخة احتياطية، للاستعادة كما كانت الحال في تاريخ معيّن

    إذا لم تكن النسخة الاحتياطية مشفّرة، فإن ملفات atual/ و versoes/ تُفتح بشكل عادي
    حتى من دون التطبيق. وإذا كانت مشفّرة (ملفات .tbk)، فلا يفتحها إلا Tavori Backup مع كلمة المرور.

## التحقق من الخطة
plano-sem-nome = أعطِ الخطة اسمًا.
plano-sem-origem = اختر مجلدًا واحدًا على الأقل لحمايته.
plano-sem-destino = اختر وجهة واحدة على الأقل.
plano-destinos-demais = اختر 8 وجهات على الأكثر.
plano-prazo-minimo = احتفظ بالإصدارات يومًا واحدًا على الأقل.
plano-prazo-maximo = احتفظ بالإصدارات 3650 يومًا على الأكثر.
plano-horario = الوقت غير صالح.
plano-destino-dentro = الوجهة { $destino } تقع داخل مجلد محمي. اختر مكانًا آخر.
plano-destino-igual = لا يمكن أن تكون الوجهة هي المجلد نفسه الذي تجري حمايته.

## هل أنت محمي؟
sit-nunca = لا توجد بعد أي نسخة احتياطية كاملة لهذه الخطة.
sit-muito-antigo = عدد الأيام منذ آخر نسخة احتياطية: { $dias }.
sit-atrasado-dias = عدد الأيام منذ آخر نسخة احتياطية: { $n }، وهذه مدة أطول من المتفق عليه.
sit-atrasado-horas = عدد الساعات منذ آخر نسخة احتياطية: { $n }، وهذه مدة أطول من المتفق عليه.
sit-falhou = لم تكتمل آخر نسخة احتياطية: { $mensagem }
sit-parcial = في آخر نسخة احتياطية، عدد الملفات التي تعذّر نسخها: { $n }.
sit-destino-ausente = الوجهة { $destino } غير متصلة.
sit-um-destino = توجد وجهة واحدة فقط. وجود نسخة ثانية في مكان آخر يحميك من السرقة والحريق وبرامج الفدية.
sit-teste-falhou = وجد آخر اختبار للاستعادة مشكلات.
sit-teste-antigo = مرّ أكثر من شهر دون اختبار الاستعادة.
sit-sem-teste = لم تُختبر الاستعادة بعد.
sit-sem-teste-agora = لم تُختبر الاستعادة بعد؛ اختبرها الآن.
sit-protegido = محمي
sit-atencao = يحتاج إلى انتباه
sit-desprotegido = غير محمي

## برنامج جدولة المهام في Windows
agenda-descricao = نسخ احتياطي تلقائي للخطة «{ $plano }» (Tavori Backup).
agenda-recusou = رفض برنامج جدولة المهام الطلب: { $erro }
agenda-so-windows = الجدولة التلقائية تعمل على Windows فقط.

## أوامر التطبيق
app-config-ler = تعذّرت قراءة الإعدادات: { $erro }
app-config-salvar = تعذّر حفظ الإعدادات: { $erro }
app-plano-sumiu = هذه الخطة لم تعد موجودة.
app-crie-senha = أنشئ كلمة مرور للنسخة الاحتياطية المشفّرة.
app-destino-sem-cripto = النسخة الاحتياطية الموجودة على هذه الوجهة غير مشفّرة. اختر وجهة أخرى.
app-chave-guardar = تعذّر حفظ المفتاح على هذا الكمبيوتر: { $erro }
app-agenda-falhou = حُفظت الخطة، لكن فشلت الجدولة التلقائية: { $erro }
app-nao-cripto = هذه النسخة الاحتياطية غير مشفّرة.
app-conecte-destino = وصّل وجهة فيها النسخة الاحتياطية للتحقق من كلمة المرور.
app-ocupado = انتظر حتى تنتهي العملية الجارية.
app-sem-backup-destino = لا توجد بعد نسخة احتياطية لهذه الخطة على هذه الوجهة.
app-pasta-inexistente = اختر مجلدًا موجودًا.
app-disco = القرص { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = هذا الملف أو المجلد غير موجود.
app-id-repetido = معرّف هذه الخطة سيشارك مجلد النسخ الاحتياطي مع الخطة "{ $plano }". اختر معرّفًا آخر.

## المجلدات المقترحة
pasta-documentos = المستندات
pasta-imagens = الصور
pasta-area-de-trabalho = سطح المكتب
pasta-videos = مقاطع الفيديو
pasta-musicas = الموسيقى
pasta-downloads = التنزيلات

## إشعارات التشغيل المجدول
aviso-sem-destino = لم يُشغَّل النسخ الاحتياطي للخطة «{ $plano }»: لا توجد أي وجهة متصلة.
aviso-teste = وجد اختبار الاستعادة للخطة «{ $plano }» مشكلات. افتح التطبيق لمعرفة التفاصيل.
aviso-atencao = النسخ الاحتياطي للخطة «{ $plano }» يحتاج إلى انتباه: { $mensagem }

## سطر الأوامر
cli-sobre = Tavori Backup: نسخ احتياطي بسيط ومُتحقَّق منه.
cli-ajuda-fazer = تشغيل النسخ الاحتياطي لخطة الآن.
cli-ajuda-listar = عرض الملفات المحفوظة في تاريخ معيّن.
cli-ajuda-restaurar = استعادة الملفات من نسخة احتياطية.
cli-ajuda-testar = اختبار استعادة عيّنة من الملفات.
cli-ajuda-idioma = لغة الرسائل.
cli-ajuda-situacao = عرض ما إذا كانت كل خطة محمية.
cli-ajuda-destino = مجلد الوجهة.
cli-ajuda-plano = اسم الخطة.
cli-ajuda-computador = اسم هذا الكمبيوتر.
cli-ajuda-senha = كلمة مرور النسخة الاحتياطية المشفّرة.
cli-ajuda-origens = المجلدات المراد حمايتها.
cli-ajuda-excluir = أنماط الملفات المراد استبعادها.
cli-ajuda-dias = عدد أيام الاحتفاظ بالإصدارات السابقة.
cli-ajuda-json = الرد بتنسيق JSON.
cli-ajuda-pasta = المجلد المراد عرضه.
cli-ajuda-data = تاريخ النسخة الاحتياطية المراد استخدامها.
cli-ajuda-item = الملف أو المجلد المراد استعادته.
cli-ajuda-para = المجلد المراد الاستعادة إليه.
cli-ajuda-substituir = استبدال الملفات المختلفة.
cli-ajuda-amostra = عدد الملفات التي يستعيدها الاختبار.
cli-feito = تم.
cli-feito-resumo = تم. راجع الملخص أعلاه.
cli-pasta-arquivos = مجلد يحتوي على ملفات
cli-criptografado = مشفّرة
cli-sem-cripto = غير مشفّرة
cli-linha-data = نسخة احتياطية بهذا التاريخ
cli-outro-nome = حُفظ باسم آخر.
cli-sem-planos = لا توجد خطط بعد.
