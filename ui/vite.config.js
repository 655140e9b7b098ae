import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';

// The page is served from tavori://app/ by the window shell, so every asset
// lives under /assets/ and nothing is fetched from the network at run time.
export default defineConfig({
  base: '/',
  plugins: [preact()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    // Vite's preload polyfill is not needed by WebKitGTK and would add code to the entry.
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 800,
    // The logo stays a file of its own under /assets/.
    assetsInlineLimit: (arquivo) => (/[/]logo\.png$/.test(arquivo) ? false : undefined),
  },
  server: {
    // The engine's message catalogues are read from crates/nucleo/locales.
    fs: { allow: ['..'] },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{js,jsx}'],
    setupFiles: ['src/teste/configurar.js'],
    // Generous limits for CI on two busy cores.
    testTimeout: 20000,
  },
});
