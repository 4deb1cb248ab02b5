import { useEffect, useReducer } from 'preact/hooks';

interface Subscribable {
  subscribe(fn: () => void): () => void;
  readonly version: number;
}

/** Redraws the calling component whenever `store` changes; returns the store itself. */
export function useStore<S extends Subscribable>(store: S): S {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const seen = store.version;
  useEffect(() => {
    const off = store.subscribe(() => bump(0));
    // A change between drawing and subscribing would otherwise go unseen.
    if (store.version !== seen) bump(0);
    return off;
  }, [store]);
  return store;
}
