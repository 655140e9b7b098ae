import { render } from 'preact';
import '@fontsource/inter/400.css';
import '@fontsource/inter/500.css';
import '@fontsource/inter/600.css';
import '@fontsource/inter/700.css';
import '@fontsource/montserrat/300.css';
import '@fontsource/montserrat/500.css';
import './estilo/app.css';
import { Aplicativo, tema_guardado } from './Aplicativo.jsx';
import { instalar_arrasto } from './componentes/Moldura.jsx';
import { aplicar_idioma, idioma_inicial } from './servicos/idioma.js';

const idioma = aplicar_idioma(idioma_inicial(), false);
instalar_arrasto(document);
render(<Aplicativo idiomaInicial={idioma} temaInicial={tema_guardado()} />, document.getElementById('root'));
