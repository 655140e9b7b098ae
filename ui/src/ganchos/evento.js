import { useLayoutEffect, useRef } from 'preact/hooks';

/**
 * Listens to one of the back-end's events while the component is shown.
 * `ouvir` is one of protocolo.js's `ouvir_*`; `tratar` gets each payload and
 * may change from render to render without a new subscription. Subscribed in
 * a layout effect, so a component that starts a job in a later effect hears
 * the job's first events; a subscription that resolves after the component
 * left is ended at once, and nothing reaches `tratar` once it left.
 * @template T
 * @param {(tratar: (p: T) => void) => Promise<() => void>} ouvir
 * @param {(p: T) => void} tratar
 */
export function useEvento(ouvir, tratar) {
  const atual = useRef(tratar);
  atual.current = tratar;
  useLayoutEffect(() => {
    let vivo = true;
    let fim = null;
    ouvir((p) => vivo && atual.current(p)).then(
      (f) => (vivo ? (fim = f) : f()),
      () => {},
    );
    return () => {
      vivo = false;
      fim?.();
    };
  }, [ouvir]);
}
