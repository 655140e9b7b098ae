// How levels and destination kinds are drawn.
import {
  ShieldCheck, TriangleAlert, OctagonAlert, HardDrive, Server, Cloud,
} from 'lucide-preact';

export const NIVEIS = {
  protegido: { classe: 'ok', Icone: ShieldCheck, titulo: 'nivel-protegido-titulo', chip: 'nivel-protegido-chip' },
  atencao: { classe: 'warn', Icone: TriangleAlert, titulo: 'nivel-atencao-titulo', chip: 'nivel-atencao-chip' },
  desprotegido: { classe: 'danger', Icone: OctagonAlert, titulo: 'nivel-desprotegido-titulo', chip: 'nivel-desprotegido-chip' },
};

export function nivel_de(nivel) {
  return NIVEIS[nivel] ?? NIVEIS.desprotegido;
}

export const TIPOS_DESTINO = {
  disco: HardDrive,
  rede: Server,
  nuvem: Cloud,
};
