import { render } from 'preact';
import { TypeAlong } from '../app/TypeAlong';

const root = document.getElementById('app');
if (root) render(<TypeAlong />, root);
