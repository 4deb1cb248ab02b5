/**
 * The boards under the desktop editor: `DeskBasaBoard` (Latin mode: keys light as the user types,
 * a click types the key's Latin spelling) and `BasaKeysBoard` (Basa keys mode: the physical keyboard's
 * rows, each key showing what it types). Both hold vowels for accents through `HoldAccents`.
 *
 * Props of both boards: `lit` (key id to draw lit, or null), `L`, `onHide`, `onPress(id, action)`;
 * `DeskBasaBoard` also `nasalArmed` (both SOBA keys drawn lit). Keys never take focus from the editor.
 */
import { Component, type ComponentChildren } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Glyphs } from '../app/Glyphs';
import type { Strings } from '../app/strings';
import { groupInk, groupTint } from '../app/theme';
import {
  GROUPS,
  PUNCT_CODES,
  SYL,
  composeSyllable,
  groupOf,
  hasBareGlyph,
  punctGlyph,
  spellingOf,
} from '../script';
import {
  ACCENT_HOLD_MS,
  ADDED_KEYS,
  BASA_KEY_CODES,
  BASA_LAYOUT,
  KEY_ROWS,
  VOWEL_KEY_LETTERS,
  accentOptions,
  boardAction,
  keyCapLabel,
  keyCodeAction,
  keyId,
  type BoardAction,
  type BoardCell,
} from './keymap';

export type PressKey = (id: string, action: BoardAction) => void;

/** The handlers one key gets from `HoldAccents`. */
export interface HoldHandlers {
  onPointerDown: (e: PointerEvent) => void;
  onPointerUp: () => void;
  onPointerLeave: () => void;
  onPointerCancel: () => void;
  onContextMenu: (e: Event) => void;
  onClick: () => void;
}

interface Popover {
  id: string;
  options: readonly string[];
  x: number;
  y: number;
}

/**
 * Holding a key that types a bare vowel for 450 ms opens a menu of its accented forms above the key;
 * the release after such a hold types nothing. `children` gets the binder for each key; it stays the
 * same function from render to render, so a key whose face and light did not change is not redrawn.
 */
export function HoldAccents({
  onPress,
  children,
}: {
  onPress: PressKey;
  children: (bind: (id: string, action: BoardAction | null) => HoldHandlers) => ComponentChildren;
}) {
  const [open, setOpen] = useState<Popover | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const held = useRef(false);
  const menu = useRef<HTMLDivElement>(null);
  const press = useRef(onPress);
  press.current = onPress;

  const stop = () => {
    clearTimeout(timer.current);
    timer.current = undefined;
  };
  useEffect(() => stop, []);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: PointerEvent) => {
      if (!menu.current?.contains(e.target as Node)) setOpen(null);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(null);
    };
    document.addEventListener('pointerdown', onDown, true);
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('pointerdown', onDown, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }, [open]);

  const bind = useCallback((id: string, action: BoardAction | null): HoldHandlers => {
    const options = accentOptions(action);
    return {
      onPointerDown: (e) => {
        held.current = false;
        stop();
        if (!options) return;
        const key = e.currentTarget as HTMLElement;
        timer.current = setTimeout(() => {
          timer.current = undefined;
          held.current = true;
          const r = key.getBoundingClientRect();
          setOpen({ id, options, x: r.left + r.width / 2, y: r.top });
        }, ACCENT_HOLD_MS);
      },
      onPointerUp: stop,
      onPointerLeave: stop,
      onPointerCancel: stop,
      onContextMenu: (e) => {
        if (options) e.preventDefault();
      },
      onClick: () => {
        if (held.current) {
          held.current = false;
          return;
        }
        if (action) press.current(id, action);
      },
    };
  }, []);

  return (
    <>
      {children(bind)}
      {open && (
        <div ref={menu} class="dbk-accents" role="menu" style={{ left: `${open.x}px`, top: `${open.y}px` }}>
          {open.options.map((o) => (
            <button
              type="button"
              role="menuitem"
              class="dbk-accent"
              tabIndex={-1}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => {
                onPress(open.id, { insert: o });
                setOpen(null);
              }}
            >
              {o}
            </button>
          ))}
        </div>
      )}
    </>
  );
}

/** What one desk key shows and how it is coloured. */
interface KeyFace {
  id: string;
  action: BoardAction | null;
  glyph: string;
  label: string;
  /** Group hue for consonant and group keys. */
  hue?: number;
  tone: 'group' | 'vowel' | 'mark' | 'plain' | 'func';
  cap?: string;
  title?: string;
  added?: boolean;
  w: number;
  dim?: boolean;
}

interface DeskKeyProps {
  face: KeyFace;
  lit: boolean;
  bind: (id: string, a: BoardAction | null) => HoldHandlers;
}

/** One key; redrawn only when its face or its light changes (a typed letter relights two keys, not all). */
class DeskKey extends Component<DeskKeyProps> {
  override shouldComponentUpdate(next: DeskKeyProps): boolean {
    const p = this.props;
    return next.face !== p.face || next.lit !== p.lit || next.bind !== p.bind;
  }

  override render({ face, lit, bind }: DeskKeyProps) {
    const handlers = bind(face.id, face.action);
    const style: Record<string, string> = { flexGrow: String(face.w) };
    if (face.hue !== undefined && !lit) {
      style.background = groupTint(face.hue);
      style.color = groupInk(face.hue);
      style.borderColor = groupInk(face.hue);
    }
    const cls = [
      'dbk-key',
      `dbk-${face.tone}`,
      lit && 'dbk-lit',
      face.added && 'dbk-added',
      face.dim && 'dbk-dim',
      face.glyph && 'dbk-with-glyph',
    ]
      .filter(Boolean)
      .join(' ');
    return (
      <button
        type="button"
        class={cls}
        style={style}
        tabIndex={-1}
        disabled={!face.action}
        title={face.title}
        aria-label={face.label === '' ? face.cap : undefined}
        data-key={face.id}
        aria-pressed={lit ? 'true' : undefined}
        onMouseDown={(e) => e.preventDefault()}
        {...handlers}
      >
        {face.cap !== undefined && (
          <span class="dbk-cap" aria-hidden="true">
            {face.cap}
          </span>
        )}
        {face.glyph && <Glyphs text={face.glyph} size={16} class="dbk-glyph" decorative />}
        <span class="dbk-label">{face.label}</span>
      </button>
    );
  }
}

function BoardFrame({
  title,
  titleClass,
  hint,
  L,
  onHide,
  children,
}: {
  title: string;
  titleClass?: string;
  hint: string;
  L: Strings;
  onHide: () => void;
  children: ComponentChildren;
}) {
  return (
    <div class="dbk no-print">
      <div class="dbk-head">
        <span class={titleClass ? `dbk-title ${titleClass}` : 'dbk-title'}>{title}</span>
        <span class="dbk-hint" title={hint}>
          {hint}
        </span>
        <button type="button" class="dbk-hide" onMouseDown={(e) => e.preventDefault()} onClick={onHide}>
          {L.desk.hide}
        </button>
      </div>
      {children}
    </div>
  );
}

const vowelGlyph = (letter: string) => String.fromCharCode(SYL.get(letter) ?? 0x20).trim();

/** The face of a key of the desktop Basa board. */
export function deskKeyFace(cell: BoardCell, L: Strings): KeyFace {
  const id = keyId(cell.kind, cell.label);
  const action = boardAction(cell.kind, cell.label);
  const added = ADDED_KEYS.has(id);
  const base = { id, action, w: cell.w, added, title: added ? L.desk.addedKey : undefined };
  switch (cell.kind) {
    case 'c': {
      const glyph = hasBareGlyph(cell.label) ? composeSyllable(cell.label, 'NONE', false).g : '';
      return { ...base, glyph, label: spellingOf(cell.label), hue: groupOf(cell.label)?.hue, tone: 'group' };
    }
    case 'v': {
      const letter = VOWEL_KEY_LETTERS.get(cell.label) ?? cell.label.toLowerCase();
      return { ...base, glyph: vowelGlyph(letter), label: letter, tone: 'vowel' };
    }
    case 'm':
      return {
        ...base,
        glyph: '',
        label: cell.label,
        hue: GROUPS.find((g) => g.n === cell.label)?.hue,
        tone: 'group',
      };
    case 'n':
      return { ...base, glyph: punctGlyph(cell.label), label: cell.label, tone: 'plain' };
    case 'f': {
      const ins = action && 'insert' in action ? action.insert : '';
      return { ...base, glyph: PUNCT_CODES.has(ins) ? punctGlyph(ins) : '', label: cell.label, tone: 'mark' };
    }
    default:
      return { ...base, glyph: '', label: cell.label, tone: 'func' };
  }
}

/** The Basa board under the desktop editor in Latin mode. */
export function DeskBasaBoard({
  lit,
  nasalArmed,
  L,
  onHide,
  onPress,
}: {
  lit: string | null;
  nasalArmed: boolean;
  L: Strings;
  onHide: () => void;
  onPress: PressKey;
}) {
  const rows = useMemo(() => BASA_LAYOUT.map((row) => row.map((cell) => deskKeyFace(cell, L))), [L]);
  return (
    <BoardFrame title={L.basaBoardTitle} hint={L.desk.boardHint} L={L} onHide={onHide}>
      <HoldAccents onPress={onPress}>
        {(bind) => (
          <div class="dbk-rows">
            {rows.map((row) => (
              <div class="dbk-row">
                {row.map((face) => {
                  const on = face.id === lit || (nasalArmed && face.id === 'k:SOBA');
                  return <DeskKey face={face} lit={on} bind={bind} />;
                })}
              </div>
            ))}
          </div>
        )}
      </HoldAccents>
    </BoardFrame>
  );
}

/** Spacers before and after each row of the Basa keys board, so the rows stand staggered. */
const ROW_PADS: readonly [number, number][] = [
  [0, 0],
  [0.5, 0.5],
  [0.75, 1.25],
  [1.25, 1.75],
];

/** The face of a key of the Basa keys board. */
export function codeKeyFace(code: string, L: Strings): KeyFace {
  const digit = /^Digit(\d)$/.exec(code)?.[1];
  const text = BASA_KEY_CODES.get(code) ?? digit;
  const id = `code:${code}`;
  const cap = keyCapLabel(code);
  const base = { id, cap, w: 1, action: text === undefined ? null : keyCodeAction(code) };
  if (text === undefined) return { ...base, glyph: '', label: '', tone: 'plain', dim: true };
  const letter = GROUPS.flatMap((g) => g.cons).find((l) => spellingOf(l) === text);
  if (letter) {
    const cp = SYL.get(text);
    return {
      ...base,
      glyph: cp === undefined ? '' : String.fromCharCode(cp),
      label: text,
      hue: groupOf(letter)?.hue,
      tone: 'group',
    };
  }
  if ([...VOWEL_KEY_LETTERS.values()].includes(text))
    return { ...base, glyph: vowelGlyph(text), label: text, tone: 'vowel' };
  if (text === "'") return { ...base, glyph: '', label: L.desk.breakKey, tone: 'mark' };
  if (PUNCT_CODES.has(text)) return { ...base, glyph: punctGlyph(text), label: text, tone: 'plain' };
  return { ...base, glyph: '', label: text, tone: 'plain' };
}

/** The physical keyboard's rows under the desktop editor in Basa keys mode. */
export function BasaKeysBoard({
  lit,
  L,
  onHide,
  onPress,
}: {
  lit: string | null;
  L: Strings;
  onHide: () => void;
  onPress: PressKey;
}) {
  const rows = useMemo(() => KEY_ROWS.map((row) => row.map((code) => codeKeyFace(code, L))), [L]);
  return (
    <BoardFrame
      title={L.desk.basaKeys}
      titleClass="dbk-title-clay"
      hint={L.desk.basaKeysHint}
      L={L}
      onHide={onHide}
    >
      <HoldAccents onPress={onPress}>
        {(bind) => (
          <div class="dbk-rows">
            {rows.map((row, r) => {
              const [before, after] = ROW_PADS[r] ?? [0, 0];
              return (
                <div class="dbk-row">
                  {before > 0 && <span class="dbk-pad" style={{ flexGrow: String(before) }} />}
                  {row.map((face) => {
                    return <DeskKey face={face} lit={face.id === lit} bind={bind} />;
                  })}
                  {after > 0 && <span class="dbk-pad" style={{ flexGrow: String(after) }} />}
                </div>
              );
            })}
          </div>
        )}
      </HoldAccents>
    </BoardFrame>
  );
}
