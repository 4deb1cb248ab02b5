import type { ButtonHTMLAttributes, CSSProperties } from 'preact';
import { pressKey } from './feedback';

export type KeyButtonProps = Omit<
  ButtonHTMLAttributes<HTMLButtonElement>,
  'onClick' | 'style' | 'class' | 'action'
> & {
  /** What the key does; it runs after the vibration and the click, whatever they do. */
  action?: () => void;
  extraClass?: string | false | undefined;
  extraStyle?: CSSProperties;
};

/**
 * The on-screen key of the Write screen's keyboards: class `key-btn`, no double-tap zoom wait, and a
 * 10 ms vibration and a click sound before its action.
 */
export function KeyButton({ action, extraClass, extraStyle, type, ...rest }: KeyButtonProps) {
  return (
    <button
      {...rest}
      type={type ?? 'button'}
      class={extraClass ? `key-btn ${extraClass}` : 'key-btn'}
      style={extraStyle}
      onClick={() => pressKey(action)}
    />
  );
}
