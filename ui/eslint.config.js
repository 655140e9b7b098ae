// Lint of the page: the recommended JavaScript rules, JSX as Preact writes it,
// and the rules of hooks.
import js from '@eslint/js';
import globals from 'globals';
import react from 'eslint-plugin-react';
import reactHooks from 'eslint-plugin-react-hooks';

export default [
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    files: ['**/*.{js,jsx}'],
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'module',
      parserOptions: { ecmaFeatures: { jsx: true } },
      globals: { ...globals.browser },
    },
    plugins: { react, 'react-hooks': reactHooks },
    settings: { react: { pragma: 'h', fragment: 'Fragment', version: '16.0' } },
    rules: {
      ...react.configs.recommended.rules,
      ...react.configs['jsx-runtime'].rules,
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      // Preact takes `class` and lower-case event names as written in HTML.
      'react/no-unknown-property': 'off',
      // Props are documented with JSDoc and checked by tsc, not PropTypes.
      'react/prop-types': 'off',
    },
  },
  {
    // Screens reach the back-end through protocolo.js, never by a command name of their own.
    files: ['src/telas/**', 'src/componentes/**', 'src/Aplicativo.jsx'],
    ignores: ['**/*.test.{js,jsx}'],
    rules: {
      'no-restricted-imports': ['error', {
        paths: [{ name: '../ponte.js', importNames: ['chamar', 'ouvir'], message: 'Use protocolo.js.' },
          { name: './ponte.js', importNames: ['chamar', 'ouvir'], message: 'Use protocolo.js.' }],
      }],
    },
  },
  {
    files: ['vite.config.js', 'eslint.config.js', '**/*.test.{js,jsx}', 'src/teste/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
