// Shared set-up of the component tests: CI may run on two busy cores, so
// queries that wait for the page get far more than the library's default second.
import { options } from 'preact';
import { configure } from '@testing-library/preact';

configure({ asyncUtilTimeout: 15000 });

// Preact runs effects after the next frame, waiting on both a frame and a
// 100 ms timer whose callback calls cancelAnimationFrame. jsdom draws no more
// frames once a test file's window is closed, so an effect still pending
// then fired that timer after the window's globals were gone. A plain timer
// stands in for the frame here.
options.requestAnimationFrame = (depois) => setTimeout(depois);
