// Stand-in page until the real interface is built: it exercises the bridge
// (title bar, window edges, one command, events) and nothing more.
const t = window.__TAVORI__;

const interativos = 'button, select, input, a';
document.addEventListener('mousedown', (e) => {
  if (!t || e.button !== 0) return;
  const regiao = e.target.closest('[data-arrastar]');
  if (!regiao || e.target.closest(interativos)) return;
  if (e.detail === 2) t.janela.alternarMaximizar();
  else t.janela.arrastar();
});
for (const tipo of ['dragover', 'drop']) document.addEventListener(tipo, (e) => e.preventDefault());

const estilos = {
  n: 'top:0;left:5px;right:5px;height:5px;cursor:n-resize',
  s: 'bottom:0;left:5px;right:5px;height:5px;cursor:s-resize',
  e: 'right:0;top:5px;bottom:5px;width:5px;cursor:e-resize',
  w: 'left:0;top:5px;bottom:5px;width:5px;cursor:w-resize',
  ne: 'top:0;right:0;width:5px;height:5px;cursor:ne-resize',
  nw: 'top:0;left:0;width:5px;height:5px;cursor:nw-resize',
  se: 'bottom:0;right:0;width:5px;height:5px;cursor:se-resize',
  sw: 'bottom:0;left:0;width:5px;height:5px;cursor:sw-resize',
};
for (const [borda, css] of Object.entries(estilos)) {
  const d = document.createElement('div');
  d.className = 'borda';
  d.style.cssText = css;
  d.addEventListener('mousedown', (e) => {
    if (t && e.button === 0) { e.stopPropagation(); t.janela.redimensionar(borda); }
  });
  document.body.append(d);
}

document.getElementById('minimizar').onclick = () => t && t.janela.minimizar();
document.getElementById('maximizar').onclick = () => t && t.janela.alternarMaximizar();
document.getElementById('fechar').onclick = () => t && t.janela.fechar();

const sobre = document.getElementById('sobre');
if (t) {
  t.invoke('sobre').then(
    (s) => { sobre.textContent = JSON.stringify(s, null, 2); },
    (e) => { sobre.textContent = e.message; },
  );
  t.pronto();
} else {
  sobre.textContent = 'fora do programa';
}
