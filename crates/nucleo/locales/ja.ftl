# Tavori Backup
# 日本語のメッセージ (ja)

## バックアップのエラー
erro-destino-ausente = バックアップ先「{ $destino }」が接続されていないか、存在しません。
erro-senha-necessaria = このバックアップは暗号化されています。パスワードを入力してください。
erro-senha-errada = このパスワードではバックアップを開けません。
erro-em-andamento = このプランのバックアップはすでに実行中です。
erro-destino-inexistente = バックアップ先が存在しません。
erro-sem-backup-em = 「{ $pasta }」には Tavori Backup のバックアップがありません。
erro-descricao-danificada = 「{ $pasta }」にあるバックアップの情報ファイルが壊れています：{ $erro }
erro-versao-nova = このバックアップは新しいバージョンの Tavori Backup で作成されています。アプリを更新してください。
erro-lista-danificada = バックアップの一覧が壊れています：{ $erro }
erro-data-sumiu = { $data }のバックアップはもうありません。
erro-lista-data-danificada = { $data }のバックアップの一覧が壊れています：{ $erro }
erro-copia-nao-confere = 書き込んだコピーが元のファイルと一致しません（SHA-256 が異なります）
erro-nada-restaurar = この選択では復元するものがありません。
erro-restaurar-dentro = 復元先には、バックアップの外にあるフォルダーを選んでください。
erro-guardado-nao-confere = 保存されているファイルが元のファイルと一致しません（SHA-256 が異なります）。バックアップ先で壊れた可能性があります
erro-cifrar = 暗号化に失敗しました
erro-sal = 暗号化のソルトが無効です
erro-cifrado-incompleto = 暗号化されたファイルが不完全です
erro-nao-e-tbk = Tavori Backup のファイルではありません
erro-cifrado-danificado = 暗号化されたファイルが壊れているか、パスワードが違います
erro-leitura-fim = ファイルの終わりを越えて読み込もうとしました

## ファイルごとの問題（ファイル名の後に表示）
prob-nao-leu = 読み取れませんでした：{ $erro }
prob-so-nuvem = クラウド上にしかありません（このコンピューターにダウンロードされていません）
prob-versao-anterior = 以前のバージョンを保存できませんでした：{ $erro }
prob-apagado = 削除されたファイルを保存できませんでした：{ $erro }
prob-aberto = 別のプログラムで開かれているため、読み取れませんでした（そのプログラムを閉じてから、もう一度実行してください）
prob-sem-permissao = 読み取る権限がありません
prob-sem-espaco = バックアップ先の空き容量がなくなりました
prob-nome-longo-cifrado = ファイル名が長すぎるため、暗号化して保存できません（短い名前に変更してください）
prob-sumiu = バックアップ中に削除または移動されました
prob-nao-conferiu = コピーを確認できませんでした：{ $erro }
prob-versao-fora = このバージョンはもうバックアップにありません（保存期間が過ぎたか、バックアップ先から削除されました）
prob-nao-achou = バックアップ先にファイルが見つかりませんでした
prob-nome-invalido = ファイル名が正しい文字列ではないため、保存できません（ファイル名を変更してください）
prob-nome-caixa = 大文字と小文字だけが違う同じ名前の別のファイルが、バックアップ先のこの場所をすでに使っています（このバックアップ先は大文字と小文字を区別しません）
prob-registro-alheio = 変更記録がこのバックアップの estado.json と一致しなかったため、適用しませんでした。{ $arquivo } として別に保存しました

## バックアップ・復元・テストの記録と実行結果
diario-lendo = 選択したフォルダー（{ $n }個）を読み込んでいます。
diario-origem-sumiu = フォルダー「{ $pasta }」が見つかりませんでした。これまでに保存した分は、そのままバックアップに残ります。
diario-comparar = { $vistos }件のファイルが見つかりました。前回のバックアップ以降、新規・変更が{ $novos }件（{ $tamanho }）、削除が{ $sumidos }件あります。
diario-prazo = 保存期間（{ $dias }日）に従って、古いバージョンのフォルダーを{ $versoes }個、一覧を{ $listas }個削除しました。
diario-interrompido = 要求に応じてバックアップを中断しました。ここまでにコピーした{ $n }件のファイルは保存されています。
diario-concluido = バックアップが完了しました。保護されているファイルは{ $arquivos }件、今回コピーしたのは{ $copiados }件（{ $tamanho }）です。
diario-concluido-problemas = バックアップは完了しましたが、{ $n }件のファイルをコピーできませんでした。一覧を確認してください。
diario-destino = バックアップ先：{ $destino }
diario-restaurando = { $data }のバックアップから{ $n }件のファイルを復元しています。
diario-restaurados = { $n }件のファイルを復元して確認しました。すでに同じ内容だったファイルは{ $iguais }件です。
diario-restaurados-falhas = { $n }件のファイルを復元しました。{ $falhas }件は復元できませんでした。
diario-teste-vazio = バックアップはまだ空なので、テストするものがありません。
diario-teste-ok = 復元テストに合格しました：{ $n }件のファイル（{ $tamanho }）を復元して確認しました。
diario-teste-falhou = 復元テストで{ $n }件の問題が見つかりました。このバックアップ先に、新しく完全なバックアップを作成してください。
execucao-interrompido = 要求に応じて中断しました。
execucao-parcial = { $n }件のファイルをコピーできませんでした。
restaurado-sufixo = 復元

## バックアップ先に置く説明ファイル
leia-me-arquivo = お読みください.txt
leia-me =
    Tavori Backup で作成したバックアップです (https://tavori-backup.example)

    このフォルダー内のファイルを変更、移動、削除しないでください。アプリはこれらの一覧を使って、
    何がコピー済みかを把握し、保存されている任意の日付の状態に戻します。

    - atual/    各ファイルの最新バージョン（コンピューター上と同じフォルダー構成）
    - versoes/  以前のバージョンと削除されたファイル（置き換えられた日付ごと）
    - indices/  バックアップごとの一覧（ある日付の状態に復元するためのもの）

    暗号化されていないバックアップなら、atual/ と versoes/ のファイルはアプリがなくても
    そのまま開けます。暗号化されている場合（.tbk ファイル）は、Tavori Backup とパスワードでしか開けません。

## プランの確認
plano-sem-nome = プランに名前を付けてください。
plano-sem-origem = 保護するフォルダーを1つ以上選んでください。
plano-sem-destino = バックアップ先を1つ以上選んでください。
plano-destinos-demais = バックアップ先は8か所までにしてください。
plano-prazo-minimo = バージョンの保存期間は1日以上にしてください。
plano-prazo-maximo = バージョンの保存期間は3650日以内にしてください。
plano-horario = 時刻が正しくありません。
plano-destino-dentro = バックアップ先「{ $destino }」は保護するフォルダーの中にあります。別の場所を選んでください。
plano-destino-igual = 保護するフォルダーと同じフォルダーをバックアップ先にすることはできません。

## 保護されていますか？
sit-nunca = このプランの完全なバックアップはまだありません。
sit-muito-antigo = 前回のバックアップは{ $dias }日前です。
sit-atrasado-dias = 前回のバックアップは{ $n }日前で、予定の間隔を過ぎています。
sit-atrasado-horas = 前回のバックアップは{ $n }時間前で、予定の間隔を過ぎています。
sit-falhou = 前回のバックアップは完了しませんでした：{ $mensagem }
sit-parcial = 前回のバックアップでは、{ $n }件のファイルをコピーできませんでした。
sit-destino-ausente = バックアップ先「{ $destino }」が接続されていません。
sit-um-destino = バックアップ先が1か所しかありません。別の場所にもう1つコピーを置くと、盗難、火災、ランサムウェアから守れます。
sit-teste-falhou = 前回の復元テストで問題が見つかりました。
sit-teste-antigo = 復元のテストを1か月以上行っていません。
sit-sem-teste = 復元はまだテストされていません。
sit-sem-teste-agora = 復元はまだテストされていません。今すぐテストしてください。
sit-protegido = 保護されています
sit-atencao = 注意が必要です
sit-desprotegido = 保護されていません

## Windows タスク スケジューラ
agenda-descricao = プラン「{ $plano }」の自動バックアップ（Tavori Backup）。
agenda-recusou = タスク スケジューラが登録を拒否しました：{ $erro }
agenda-so-windows = 自動スケジュールは Windows でのみ利用できます。

## アプリの操作
app-config-ler = 設定を読み込めませんでした：{ $erro }
app-config-salvar = 設定を保存できませんでした：{ $erro }
app-plano-sumiu = このプランはもう存在しません。
app-crie-senha = 暗号化するバックアップのパスワードを設定してください。
app-destino-sem-cripto = このバックアップ先にある既存のバックアップは暗号化されていません。別のバックアップ先を選んでください。
app-chave-guardar = このコンピューターに鍵を保存できませんでした：{ $erro }
app-agenda-falhou = プランは保存しましたが、自動実行の設定に失敗しました：{ $erro }
app-nao-cripto = このバックアップは暗号化されていません。
app-conecte-destino = パスワードを確認するには、バックアップがあるバックアップ先を接続してください。
app-ocupado = 実行中の処理が終わるまでお待ちください。
app-sem-backup-destino = このバックアップ先には、このプランのバックアップがまだありません。
app-pasta-inexistente = 存在するフォルダーを選んでください。
app-disco = ドライブ { $letra }:
app-volume = { $rotulo } ({ $caminho })
app-caminho-inexistente = このファイルまたはフォルダーは存在しません。
app-id-repetido = このプランの識別子は、プラン「{ $plano }」と同じバックアップフォルダーになります。別の識別子を選んでください。

## おすすめのフォルダー
pasta-documentos = ドキュメント
pasta-imagens = ピクチャ
pasta-area-de-trabalho = デスクトップ
pasta-videos = ビデオ
pasta-musicas = ミュージック
pasta-downloads = ダウンロード

## スケジュール実行の通知
aviso-sem-destino = 「{ $plano }」のバックアップは実行されませんでした。接続されているバックアップ先がありません。
aviso-teste = 「{ $plano }」の復元テストで問題が見つかりました。アプリを開いて確認してください。
aviso-atencao = 「{ $plano }」のバックアップに注意が必要です：{ $mensagem }

## コマンドライン
cli-sobre = Tavori Backup：シンプルで、確認まで行うバックアップ。
cli-ajuda-fazer = プランのバックアップを今すぐ実行します。
cli-ajuda-listar = 指定した日付に保存されているファイルを一覧表示します。
cli-ajuda-restaurar = バックアップからファイルを復元します。
cli-ajuda-testar = 一部のファイルを試しに復元してテストします。
cli-ajuda-idioma = メッセージの言語。
cli-ajuda-situacao = 各プランが保護されているかどうかを表示します。
cli-ajuda-destino = バックアップ先のフォルダー。
cli-ajuda-plano = プランの名前。
cli-ajuda-computador = このコンピューターの名前。
cli-ajuda-senha = 暗号化されたバックアップのパスワード。
cli-ajuda-origens = 保護するフォルダー。
cli-ajuda-excluir = 除外するファイルのパターン。
cli-ajuda-dias = 以前のバージョンを保存する日数。
cli-ajuda-json = JSON 形式で結果を返します。
cli-ajuda-pasta = 一覧表示するフォルダー。
cli-ajuda-data = 使用するバックアップの日付。
cli-ajuda-item = 復元するファイルまたはフォルダー。
cli-ajuda-para = 復元先のフォルダー。
cli-ajuda-substituir = 内容が異なるファイルを置き換えます。
cli-ajuda-amostra = テストで復元するファイルの数。
cli-feito = 完了しました。
cli-feito-resumo = 完了しました。上の概要を確認してください。
cli-pasta-arquivos = ファイルのあるフォルダー
cli-criptografado = 暗号化あり
cli-sem-cripto = 暗号化なし
cli-linha-data = この日付のバックアップ
cli-outro-nome = 別の名前で保存しました。
cli-sem-planos = プランはまだありません。
