// Shared set-up of the component tests: CI may run on two busy cores, so
// queries that wait for the page get far more than the library's default second.
import { configure } from '@testing-library/preact';

configure({ asyncUtilTimeout: 15000 });
