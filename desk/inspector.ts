/** What the inspector shows for a token: its code point text and a table of rows chosen by its kind. */
import type { Strings } from '../app/strings';
import { zitaPlace } from '../learn/places';
import type { GlyphToken } from '../script';

export type RowTone = 'ink' | 'flag' | 'soft' | 'muted' | 'group';

export interface InspectRow {
  label: string;
  value: string;
  tone: RowTone;
  /** Group hue, for the group row. */
  hue?: number;
  /** A second part of the value in its own colour ("private use area"). */
  extra?: { text: string; tone: RowTone };
}

const NONE = '—';

/** "U+" and the code point in upper-case hexadecimal, at least four digits; "—" without one. */
export function codePointText(cp: number | undefined): string {
  return cp === undefined ? NONE : `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;
}

export function inspectRows(t: GlyphToken, L: Strings): InspectRow[] {
  const d = L.desk;
  switch (t.kind) {
    case 'zita': {
      const place = zitaPlace(t.cp);
      return [
        { label: d.kSpelling, value: t.latin, tone: 'ink' },
        place
          ? { label: d.kGroup, value: place.group.n, tone: 'group', hue: place.group.hue }
          : { label: d.kGroup, value: NONE, tone: 'muted' },
        { label: d.kFamilia, value: place?.fam ?? NONE, tone: 'ink' },
        { label: d.kTempo, value: place?.tempo ?? NONE, tone: 'ink' },
        { label: d.kCoda, value: t.coda ? d.codaYes : d.codaNo, tone: 'ink' },
        {
          label: d.kCodepoint,
          value: `${codePointText(t.cp)} · `,
          tone: 'ink',
          extra: { text: d.pua, tone: 'soft' },
        },
      ];
    }
    case 'flag':
      return [
        { label: d.kSpelling, value: t.latin, tone: 'flag' },
        { label: d.kStatus, value: d.flagStatus, tone: 'flag' },
        { label: d.kWhy, value: d.flagWhy, tone: 'soft' },
      ];
    case 'pua':
      return [{ label: d.kKind, value: d.kindPua, tone: 'ink' }];
    default:
      return [{ label: d.kKind, value: d.kindLit, tone: 'ink' }];
  }
}
