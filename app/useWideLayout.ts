import { useEffect, useState } from 'preact/hooks';
import { WIDE_QUERY } from './frame';

/** True while the viewport is at least 960 px wide. */
export function isWideLayout(win: Window = window): boolean {
  return win.matchMedia?.(WIDE_QUERY).matches ?? false;
}

/** `isWideLayout`, redrawn on every change of the media query's result. */
export function useWideLayout(): boolean {
  const [wide, setWide] = useState(() => isWideLayout());
  useEffect(() => {
    const mq = window.matchMedia?.(WIDE_QUERY);
    if (!mq) return;
    const onChange = () => setWide(mq.matches);
    mq.addEventListener('change', onChange);
    onChange();
    return () => mq.removeEventListener('change', onChange);
  }, []);
  return wide;
}
