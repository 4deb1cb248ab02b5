import { en, type Strings } from './en';
import { es } from './es';
import { fr } from './fr';
import { pt } from './pt';

export type { Strings };

/** The interface languages, in the order the Settings screen lists them. */
export const LANGS = ['en', 'fr', 'es', 'pt'] as const;
export type LangCode = (typeof LANGS)[number];

export const TABLES: Record<LangCode, Strings> = { en, fr, es, pt };

/** The string table of `code`; English when the code is missing or has no table. */
export function pickStrings(code: string | null | undefined): Strings {
  return code && Object.hasOwn(TABLES, code) ? TABLES[code as LangCode] : en;
}
