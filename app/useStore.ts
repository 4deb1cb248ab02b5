import { useEffect, useReducer } from 'preact/hooks';

interface Subscribable {
  subscribe(fn: () => void): () => void;
}

/** Redraws the calling component whenever `store` changes; returns the store itself. */
export function useStore<S extends Subscribable>(store: S): S {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => store.subscribe(() => bump(0)), [store]);
  return store;
}
