// Shared set-up of the component tests: CI may run on two busy cores, so
// queries that wait for the page get more than the library's default second.
import { configure } from '@testing-library/preact';

configure({ asyncUtilTimeout: 5000 });
