# Tavori Backup: نصوص الشاشات (backup-telas.ftl)
# النصوص باللغة العربية (ar).

## شريط العنوان
tb-idioma = اللغة
tb-tema = التبديل بين المظهر الفاتح والداكن
tb-minimizar = تصغير
tb-maximizar = تكبير
tb-fechar = إغلاق

## مستويات الحماية
nivel-protegido-titulo = أنت محمي
nivel-protegido-chip = محمي
nivel-atencao-titulo = نسختك الاحتياطية تحتاج إلى انتباهك
nivel-atencao-chip = انتباه
nivel-desprotegido-titulo = ملفاتك غير محمية
nivel-desprotegido-chip = غير محمي

## أنواع الوجهات
tipo-disco = قرص خارجي أو ذاكرة USB
tipo-rede = مجلد شبكة أو NAS
tipo-nuvem = مجلد متزامن مع السحابة

## الجدولة
agenda-manual = فقط عندما تطلب ذلك
agenda-horas = { $n ->
    [one] كل ساعة
    [two] كل ساعتين
    [few] كل { $n } ساعات
   *[other] كل { $n } ساعة
}
agenda-diaria = كل يوم في الساعة { $hora }

## الأعداد والوقت
arquivos = { $n ->
    [one] ملف واحد
    [two] ملفان
    [few] { $num } ملفات
   *[other] { $num } ملف
}
dias = { $n ->
    [one] يوم واحد
    [two] يومان
    [few] { $n } أيام
   *[other] { $n } يومًا
}
um-ano = سنة واحدة
tempo-nunca = أبدًا
tempo-agora = قبل لحظات

## الشريط الجانبي
nav-protecao = الحماية
nav-restaurar = الاستعادة
nav-novo = خطة جديدة
nav-aria = التنقل الرئيسي
sobre-versao = الإصدار { $versao } · { $computador }

## لوحة المعلومات
painel-pergunta = هل أنت محمي؟
painel-protegido = { $arquivos } ({ $tamanho }) لها نسخة تم التحقق منها. لا توجد نسخة احتياطية مضمونة تمامًا: احتفظ أيضًا بنسخة ثانية في مكان آخر.
painel-atencao = النسخ الاحتياطية موجودة، لكن أمرًا أدناه يحتاج إليك لتبقى صالحة.
painel-desprotegido = من دون نسخة احتياطية حديثة وموثوقة، قد يضيّع عطل في القرص أو برنامج فدية ملفاتك.

## الترحيب
boas-eyebrow = مرحبًا بك في Tavori Backup
boas-titulo = لنحمِ ملفاتك
boas-lead = في خطوات قليلة تختار ما تريد حفظه وأين. بعد ذلك يتولى Tavori Backup الباقي وحده، ويتحقق من كل نسخة، وينبّهك عندما يحتاج شيء إليك.
boas-p1-t = عُد بالزمن إلى الوراء
boas-p1 = تُحفظ الملفات المعدّلة أو المحذوفة طوال المدة التي تختارها.
boas-p2-t = نسخ تم التحقق منها
boas-p2 = يُقرأ كل ملف منسوخ من جديد ويُقارن بالأصل.
boas-p3-t = استعادة مُختبرة
boas-p3 = مرة كل أسبوع تُستعاد عيّنة من الملفات لإثبات أن النسخة الاحتياطية تعمل فعلًا.
boas-nota = من دون تشفير، تُحفظ النسخة الاحتياطية في مجلدات عادية على الوجهة ويمكن فتحها حتى من دون Tavori Backup.
boas-rodape = لا يستغرق الأمر أكثر من دقيقة. لا يُنسخ شيء قبل أن تؤكد.
boas-criar = إنشاء أول نسخة احتياطية

## بطاقة الخطة
plano-cripto = مشفّرة
plano-editar-dica = تغيير المجلدات أو الوجهة أو الموعد أو مدة الاحتفاظ
plano-editar = تعديل
plano-testar = اختبار الاستعادة
plano-fazer = النسخ الآن
senha-titulo = كلمة المرور مطلوبة.
senha-texto = هذه النسخة الاحتياطية مشفّرة ومفتاحها غير محفوظ على هذا الكمبيوتر. أدخل كلمة المرور للمتابعة.
senha-placeholder = كلمة مرور النسخة الاحتياطية
senha-conferir = تأكيد
metrica-ultimo = آخر نسخة احتياطية
metrica-protegido = الملفات المحمية
metrica-arquivos = { $n ->
   *[other] ملفات · { $tamanho }
}
metrica-teste = آخر اختبار
metrica-teste-auto = اختبار تلقائي كل أسبوع
metrica-teste-manual = فقط عندما تطلب ذلك
metrica-versoes = الإصدارات السابقة
metrica-versoes-dica = المدة التي يمكنك الرجوع إليها
destino-livres = { $tamanho } متاحة
destino-conectado = متصل
destino-nao-conectado = غير متصل
plano-tirar-pergunta = هل تريد إزالة هذه الخطة؟ تبقى النسخ الاحتياطية السابقة على الوجهة.
plano-manter = الإبقاء
plano-tirar-sim = نعم، أزلها
plano-tirar = إزالة الخطة
plano-tirado = تمت إزالة الخطة { $nome }.

## معالج الخطة
passos = خطوات الخطة
passo-1 = ماذا تحمي
passo-2 = إلى أين
passo-3 = متى وكيف
passo-4 = المراجعة
plano-padrao = ملفاتي
origem-titulo = ماذا تريد أن تحمي؟
origem-lead = اختر المجلدات التي تضم الملفات التي لا يمكنك خسارتها. كل ما بداخلها يدخل في النسخة الاحتياطية.
origem-outra = مجلد آخر
origem-outra-dica = اختر من الكمبيوتر
origem-dialogo = اختر المجلدات المراد حمايتها
origem-onedrive = الملفات الموجودة في السحابة فقط (مثل OneDrive) تبقى خارج النسخة ما لم تُنزَّل إلى هذا الكمبيوتر.
destino-titulo = أين تُحفظ النسخة؟
destino-lead = استخدم قرصًا خارجيًا أو مجلد شبكة أو مجلدًا متزامنًا مع السحابة. النسخة الموجودة على القرص نفسه الذي يحمل الأصول لا تنجو إذا تعطل ذلك القرص.
destino-livres-de = { $livre } متاحة من { $total }
destino-outra = مكان آخر
destino-outra-dica = قرص أو مجلد شبكة أو NAS
destino-dialogo = اختر مكان حفظ النسخة الاحتياطية
quando-titulo = متى يتم النسخ الاحتياطي؟
quando-lead = كل نسخة تنسخ ما تغيّر فقط، لذلك يمكن تشغيلها كثيرًا دون إزعاج.
quando-diaria-t = كل يوم
quando-diaria = مرة في اليوم، في الوقت الذي تختاره.
quando-horas-t = عدة مرات في اليوم
quando-horas = لمن يعدّل ملفاته كثيرًا خلال اليوم.
quando-manual-t = فقط عندما أطلب
quando-manual = تبدأ النسخ الاحتياطي بالزر متى شئت.
quando-horario = الوقت
quando-intervalo = الفاصل الزمني
quando-sem-agenda = الجدولة التلقائية غير متاحة على هذا الكمبيوتر: افتح Tavori Backup وابدأ النسخ الاحتياطي بالزر.
versoes-titulo = كم من الوقت تُحفظ الإصدارات السابقة؟
versoes-texto = عندما يُعدَّل ملف أو يُحذف، يبقى إصداره السابق في النسخة الاحتياطية طوال هذه المدة.
versoes-aria = مدة الاحتفاظ بالإصدارات السابقة
extra-titulo = الأمان
cripto-t = تشفير النسخة الاحتياطية.
cripto = لا يستطيع أحد فتح الملفات على الوجهة من دون كلمة المرور.
cripto-fixa = لا يمكن تغيير التشفير بعد إنشاء الخطة.
cripto-destino-novo = لتفعيله الآن، اختر وجهة لا تحتوي بعد على نسخة احتياطية من هذه الخطة.
senha-campo = كلمة المرور
senha-repita = أعد كتابة كلمة المرور
senha-curta = استخدم 8 أحرف على الأقل. العبارة الطويلة أسهل في التذكر وأصعب في التخمين.
senha-diferente = كلمتا المرور غير متطابقتين.
senha-aceite-t = أفهم أنه لا يمكن استرجاع الملفات من دون كلمة المرور.
senha-aceite = حتى Tavori Backup لا يستطيع فتح النسخة الاحتياطية إذا نُسيت كلمة المرور. احفظها في مكان آمن.
teste-t = اختبار الاستعادة كل أسبوع.
teste = مرة كل أسبوع، بعد النسخ الاحتياطي، تُستعاد عيّنة من الملفات ويُتحقق منها.
revisar-titulo = هل كل شيء صحيح؟
revisar-nome = اسم الخطة
revisar-pastas = المجلدات
revisar-destino = الوجهة
revisar-quando = الموعد
revisar-versoes = الإصدارات السابقة
revisar-cripto = التشفير
revisar-cripto-ligada = مفعّل
revisar-cripto-desligada = غير مفعّل
revisar-teste = اختبار الاستعادة
revisar-teste-semana = كل أسبوع
revisar-teste-desligado = فقط عندما تطلب ذلك
revisar-primeiro = النسخة الاحتياطية الأولى تنسخ كل شيء وقد تستغرق بعض الوقت. بعدها يُنسخ ما تغيّر فقط.
cancelar = إلغاء
voltar = رجوع
pastas-escolhidas = المجلدات المختارة: { $n }
continuar = متابعة
salvar-alteracoes = حفظ التغييرات
salvar-primeiro = الحفظ وبدء أول نسخة احتياطية

## نسخ احتياطي أو اختبار قيد التشغيل
rodando-backup = جارٍ النسخ الاحتياطي…
rodando-teste = جارٍ اختبار الاستعادة…
rodando-erro = لم تنجح العملية
rodando-ok-backup = اكتمل النسخ الاحتياطي
rodando-ok-teste = تم اختبار الاستعادة بنجاح
rodando-avisos = انتهى مع تحذيرات
rodando-amostra = جارٍ استعادة عيّنة من الملفات والتحقق من كل منها…
preparando = جارٍ التحضير…
rodando-lendo = البحث عما تغيّر: تمت قراءة { $arquivos }
rodando-copiando = نسخ { $feitos } من { $arquivos } · { $bytes } من { $total }
rodando-limpando = حذف الإصدارات التي انتهت مدتها
rodando-continue = يمكنك مواصلة استخدام الكمبيوتر كالمعتاد.
teste-ok = تمت الاستعادة والتحقق: { $arquivos } ({ $tamanho }).
teste-falhou = أنشئ نسخة احتياطية جديدة على هذه الوجهة ثم اختبر مرة أخرى.
passo-a-passo = خطوة بخطوة ({ $n })
rodando-nota = يُقرأ كل ملف منسوخ من جديد ويُقارن بالأصل.
parar = إيقاف
parando = جارٍ الإيقاف…
voltar-painel = العودة إلى لوحة المعلومات
resumo-protegidos = { $n ->
   *[other] الملفات المحمية: { $num } ({ $tamanho }).
}
resumo-agora = هذه المرة: نُسخ { $copiados } ({ $tamanho })، وحُفظ { $versoes } من الإصدارات السابقة، وحُذف { $apagados }.
resumo-interrompido = توقف النسخ الاحتياطي قبل أن ينتهي.
resumo-ausentes = مجلدات لم يُعثر عليها: { $pastas }
resumo-problemas = { $n ->
   *[other] ملفات بها مشكلات: { $num }
}

## الاستعادة
restaurar-eyebrow = الاستعادة · { $data }
restaurar-fim = تمت استعادة الملفات
restaurar-rodando = جارٍ الاستعادة…
restaurar-onde = { $n ->
    [one] أين يوضع العنصر المختار؟
   *[other] أين توضع العناصر المختارة ({ $n })؟
}
restaurar-dialogo = اختر مكان وضع الملفات المستعادة
restaurar-pasta-t = في مجلد تختاره
restaurar-pasta = انقر لاختيار المجلد.
recomendado = مُستحسن
restaurar-original-t = في مكانها الأصلي
restaurar-original = يعود كل ملف إلى المجلد الذي جاء منه.
restaurar-subst-t = استبدال الملفات المختلفة.
restaurar-subst = إذا وُجد ملف بالاسم نفسه ومحتوى مختلف، يُستبدل. من دون هذا الخيار، يوضع الملف المستعاد بجانبه وفي اسمه "(مستعاد)".
restaurar-andamento = { $feitos } من { $arquivos }
restaurar-ok = { $n ->
   *[other] الملفات المستعادة: { $num } ({ $tamanho }).
}
restaurar-iguais = { $n ->
   *[other] كانت مطابقة أصلًا فبقيت كما هي: { $num }.
}
restaurar-renomeados = { $n ->
   *[other] ملفات حُفظت وفي اسمها "(مستعاد)" حتى لا تستبدل الموجود: { $num }.
}
restaurar-falhas = { $n ->
   *[other] ملفات تعذرت استعادتها: { $num }
}
abrir-pasta = فتح المجلد
restaurar = استعادة
restaurar-mais = استعادة ملفات أخرى
restaurar-plano = الخطة
restaurar-destino = الوجهة
nao-conectado = (غير متصل)
voltar-para = العودة إلى
mais-recente = الأحدث
sem-backups = لا توجد نسخ احتياطية على هذه الوجهة بعد.
lendo = جارٍ القراءة…
inicio = البداية
procurar = البحث بالاسم
escolher-item = اختيار { $nome }
nada-com-nome = لا يوجد ملف بهذا الاسم.
pasta-vazia = هذا المجلد فارغ.
restaurar-nota = حدّد ملفات أو مجلدات كاملة. لا يُستبدل شيء ما لم تطلب ذلك.
desmarcar = إلغاء تحديد الكل
restaurar-n = استعادة ({ $n })
migalhas-aria = مسار المجلد

## بيانات تجريبية (في المتصفح فقط)
exemplo-plano = مستندات المكتب
exemplo-hd = قرص خارجي
exemplo-contratos = العقود
exemplo-relatorios = التقارير
exemplo-orcamento = ميزانية 2026.xlsx
exemplo-tcc = مشروع التخرج النسخة النهائية.docx
exemplo-relatorio = تقرير { $n }.pdf
exemplo-teste = مجلد تجريبي
