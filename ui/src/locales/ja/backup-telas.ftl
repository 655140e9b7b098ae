# Tavori Backup: 画面のテキスト (backup-telas.ftl)
# 日本語 (ja) のテキスト。

## タイトルバー
tb-idioma = 言語
tb-tema = ライトテーマとダークテーマを切り替え
tb-minimizar = 最小化
tb-maximizar = 最大化
tb-fechar = 閉じる

## 保護レベル
nivel-protegido-titulo = 保護されています
nivel-protegido-chip = 保護済み
nivel-atencao-titulo = バックアップに対応が必要です
nivel-atencao-chip = 要確認
nivel-desprotegido-titulo = ファイルが保護されていません
nivel-desprotegido-chip = 未保護

## 保存先の種類
tipo-disco = 外付けドライブまたは USB メモリ
tipo-rede = ネットワークフォルダーまたは NAS
tipo-nuvem = クラウド同期フォルダー

## スケジュール
agenda-manual = 指示したときだけ
agenda-horas = { $n ->
    [one] 1 時間ごと
   *[other] { $n } 時間ごと
}
agenda-diaria = 毎日 { $hora }

## 数と時間
arquivos = { $n ->
   *[other] { $num } 件のファイル
}
dias = { $n ->
   *[other] { $n } 日
}
um-ano = 1 年
tempo-nunca = なし
tempo-agora = たった今

## サイドバー
nav-protecao = 保護
nav-restaurar = 復元
nav-novo = 新しいプラン
nav-aria = メインナビゲーション
sobre-versao = バージョン { $versao } · { $computador }

## ダッシュボード
painel-pergunta = 保護されていますか？
painel-protegido = { $arquivos }（{ $tamanho }）を検証済みのコピーで保護しています。バックアップに絶対はありません。別の場所にもう 1 つコピーを置いておきましょう。
painel-atencao = バックアップはありますが、有効な状態を保つために下の項目への対応が必要です。
painel-desprotegido = 最近の検証済みバックアップがないと、ディスクの故障やランサムウェアでファイルを失うおそれがあります。

## ようこそ
boas-eyebrow = Tavori Backup へようこそ
boas-titulo = ファイルを守りましょう
boas-lead = 何をどこに保存するかを、いくつかの手順で選ぶだけ。あとは Tavori Backup が自動で処理し、コピーを 1 つずつ検証して、対応が必要なときはお知らせします。
boas-p1-t = 過去に戻れる
boas-p1 = 変更・削除されたファイルは、選んだ期間のあいだ保管されます。
boas-p2-t = 検証済みのコピー
boas-p2 = コピーしたファイルはすべて読み戻して、元のファイルと照合します。
boas-p3-t = 復元もテスト
boas-p3 = 週に 1 回、一部のファイルを実際に復元して、バックアップが使えることを確かめます。
boas-nota = 暗号化しない場合、バックアップは保存先の普通のフォルダーに置かれ、Tavori Backup がなくても開けます。
boas-rodape = 1 分もかかりません。確認するまで何もコピーされません。
boas-criar = 最初のバックアップを作成

## プランのカード
plano-cripto = 暗号化
plano-editar-dica = フォルダー、保存先、時刻、保管期間を変更
plano-editar = 編集
plano-testar = 復元をテスト
plano-fazer = 今すぐバックアップ
senha-titulo = パスワードが必要です。
senha-texto = このバックアップは暗号化されていて、このコンピューターには鍵が保存されていません。続けるにはパスワードを入力してください。
senha-placeholder = バックアップのパスワード
senha-conferir = 確認
metrica-ultimo = 前回のバックアップ
metrica-protegido = 保護されたファイル
metrica-arquivos = { $n ->
   *[other] 件のファイル · { $tamanho }
}
metrica-teste = 前回のテスト
metrica-teste-auto = 毎週自動でテスト
metrica-teste-manual = 指示したときだけ
metrica-versoes = 以前のバージョン
metrica-versoes-dica = さかのぼれる期間
destino-livres = 空き { $tamanho }
destino-conectado = 接続済み
destino-nao-conectado = 未接続
plano-tirar-pergunta = このプランを削除しますか？作成済みのバックアップは保存先に残ります。
plano-manter = 残す
plano-tirar-sim = 削除する
plano-tirar = プランを削除
plano-tirado = プラン「{ $nome }」を削除しました。

## プランのウィザード
passos = プランの手順
passo-1 = 保護するもの
passo-2 = 保存先
passo-3 = タイミングと方法
passo-4 = 確認
plano-padrao = マイファイル
origem-titulo = 何を保護しますか？
origem-lead = 失うと困るファイルが入ったフォルダーを選んでください。中身はすべてバックアップされます。
origem-outra = ほかのフォルダー
origem-outra-dica = コンピューターから選ぶ
origem-dialogo = 保護するフォルダーを選択
origem-onedrive = クラウドにしかないファイル（OneDrive など）は、このコンピューターにダウンロードされるまでバックアップされません。
destino-titulo = コピーの保存先は？
destino-lead = 外付けドライブ、ネットワークフォルダー、クラウド同期フォルダーを使ってください。元のファイルと同じディスクにあるコピーは、そのディスクが故障すると一緒に失われます。
destino-livres-de = 空き { $livre } / { $total }
destino-outra = ほかの場所
destino-outra-dica = ドライブ、ネットワークフォルダー、NAS
destino-dialogo = バックアップの保存先を選択
quando-titulo = いつバックアップしますか？
quando-lead = 毎回変更された分だけをコピーするので、頻繁に実行しても作業の邪魔になりません。
quando-diaria-t = 毎日
quando-diaria = 1 日 1 回、決まった時刻に。
quando-horas-t = 1 日に数回
quando-horas = 日中にファイルをよく変更する方向けです。
quando-manual-t = 指示したときだけ
quando-manual = 好きなときにボタンでバックアップします。
quando-horario = 時刻
quando-intervalo = 間隔
quando-sem-agenda = このコンピューターでは自動スケジュールを使えません。Tavori Backup を開いてボタンでバックアップしてください。
versoes-titulo = 以前のバージョンをどのくらい保管しますか？
versoes-texto = ファイルが変更・削除されたとき、以前のバージョンをこの期間バックアップに残します。
versoes-aria = 以前のバージョンの保管期間
extra-titulo = セキュリティ
cripto-t = バックアップを暗号化する。
cripto = パスワードがなければ、保存先のファイルは誰にも開けません。
cripto-fixa = 暗号化の設定はプランの作成後には変更できません。
cripto-destino-novo = 今から有効にするには、このプランのバックアップがまだない保存先を選んでください。
senha-campo = パスワード
senha-repita = パスワードをもう一度
senha-curta = 8 文字以上にしてください。長いフレーズのほうが覚えやすく、推測されにくくなります。
senha-diferente = 2 つのパスワードが一致しません。
senha-aceite-t = パスワードがなければファイルを取り戻せないことを理解しました。
senha-aceite = パスワードを忘れると、Tavori Backup でもバックアップを開けません。安全な場所に保管してください。
teste-t = 毎週復元をテストする。
teste = 週に 1 回、バックアップのあとで一部のファイルを復元して検証します。
revisar-titulo = これでよろしいですか？
revisar-nome = プラン名
revisar-pastas = フォルダー
revisar-destino = 保存先
revisar-quando = タイミング
revisar-versoes = 以前のバージョン
revisar-cripto = 暗号化
revisar-cripto-ligada = オン
revisar-cripto-desligada = オフ
revisar-teste = 復元テスト
revisar-teste-semana = 毎週
revisar-teste-desligado = 指示したときだけ
revisar-primeiro = 最初のバックアップはすべてをコピーするため、時間がかかることがあります。2 回目からは変更分だけをコピーします。
cancelar = キャンセル
voltar = 戻る
pastas-escolhidas = { $n } 個のフォルダーを選択済み
continuar = 次へ
salvar-alteracoes = 変更を保存
salvar-primeiro = 保存して最初のバックアップを開始

## 実行中のバックアップまたはテスト
rodando-backup = バックアップ中…
rodando-teste = 復元をテスト中…
rodando-erro = うまくいきませんでした
rodando-ok-backup = バックアップが完了しました
rodando-ok-teste = 復元テストに合格しました
rodando-avisos = 警告ありで終了しました
rodando-amostra = 一部のファイルを復元して 1 つずつ検証しています…
preparando = 準備中…
rodando-lendo = 変更を確認中: { $arquivos }を読み込みました
rodando-copiando = { $arquivos }中 { $feitos } 件をコピー中 · { $total }中 { $bytes }
rodando-limpando = 保管期間を過ぎたバージョンを削除中
rodando-continue = このままコンピューターを普段どおり使えます。
teste-ok = 復元・検証済み: { $arquivos }（{ $tamanho }）
teste-falhou = この保存先に新しいバックアップを作成して、もう一度テストしてください。
passo-a-passo = 詳細な記録（{ $n }）
rodando-nota = コピーしたファイルはすべて読み戻して、元のファイルと照合します。
parar = 停止
parando = 停止中…
voltar-painel = ダッシュボードに戻る
resumo-protegidos = { $n ->
   *[other] { $num } 件のファイルを保護（{ $tamanho }）。
}
resumo-agora = 今回: コピー { $copiados } 件（{ $tamanho }）、以前のバージョンの保管 { $versoes } 件、削除 { $apagados } 件。
resumo-interrompido = バックアップは途中で停止されました。
resumo-ausentes = 見つからないフォルダー: { $pastas }
resumo-problemas = { $n ->
   *[other] 問題のあるファイル { $num } 件
}

## 復元
restaurar-eyebrow = 復元 · { $data }
restaurar-fim = ファイルを復元しました
restaurar-rodando = 復元中…
restaurar-onde = 選んだ { $n } 個の項目をどこに戻しますか？
restaurar-dialogo = 復元したファイルの置き場所を選択
restaurar-pasta-t = 選んだフォルダーに
restaurar-pasta = クリックしてフォルダーを選んでください。
recomendado = おすすめ
restaurar-original-t = 元の場所に
restaurar-original = 各ファイルを元のフォルダーに戻します。
restaurar-subst-t = 内容の違うファイルを置き換える。
restaurar-subst = 同じ名前で内容の違うファイルがすでにある場合、それを置き換えます。オフの場合は、名前に「(復元)」を付けて隣に保存します。
restaurar-andamento = { $arquivos }中 { $feitos } 件
restaurar-ok = { $n ->
   *[other] { $num } 件のファイルを復元しました（{ $tamanho }）。
}
restaurar-iguais = { $n ->
   *[other] { $num } 件はすでに同じ内容だったため、そのままにしました。
}
restaurar-renomeados = { $n ->
   *[other] 既存のファイルを置き換えないよう、{ $num } 件のファイルは名前に「(復元)」を付けて保存しました。
}
restaurar-falhas = { $n ->
   *[other] 復元できなかったファイル { $num } 件
}
abrir-pasta = フォルダーを開く
restaurar = 復元
restaurar-mais = ほかのファイルを復元
restaurar-plano = プラン
restaurar-destino = 保存先
nao-conectado = （未接続）
voltar-para = 戻る時点
mais-recente = 最新
sem-backups = この保存先にはまだバックアップがありません。
lendo = 読み込み中…
inicio = 最上位
procurar = 名前で検索
escolher-item = { $nome } を選択
nada-com-nome = その名前のファイルはありません。
pasta-vazia = このフォルダーは空です。
restaurar-nota = ファイルやフォルダーごとチェックしてください。指示しない限り、何も置き換えられません。
desmarcar = 選択をすべて解除
restaurar-n = 復元（{ $n }）
migalhas-aria = フォルダーの場所

## サンプルデータ（ブラウザーのみ）
exemplo-plano = 仕事の書類
exemplo-hd = 外付けドライブ
exemplo-contratos = 契約書
exemplo-relatorios = 報告書
exemplo-orcamento = 2026年度予算.xlsx
exemplo-tcc = 卒業論文_最終版.docx
exemplo-relatorio = 報告書 { $n }.pdf
exemplo-teste = テスト用フォルダー
