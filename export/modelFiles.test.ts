import { BoxGeometry, Group, Mesh, MeshBasicMaterial, MeshStandardMaterial } from 'three';
import { describe, expect, it } from 'vitest';
import { fileNameOf, mtlText, nameParts, objText } from './modelFiles';

const box = new BoxGeometry(1, 1, 1);

describe('nameParts', () => {
  it('keeps given names and names the rest by place', () => {
    const a = new MeshStandardMaterial({ name: 'mandombe_clay' });
    const root = new Group();
    const inner = new Group();
    root.add(new Mesh(box, a), inner);
    inner.add(new Mesh(box, a));
    const named = new Mesh(box, a);
    named.name = 'zita_03';
    inner.add(named);
    expect(nameParts(root)).toEqual([a]);
    expect(root.children[0]!.name).toBe('part_1');
    expect(inner.children.map((m) => m.name)).toEqual(['part_2', 'zita_03']);
    expect(a.name).toBe('mandombe_clay');
  });

  it('gives a second material of a taken name "_" and the counter, and unnamed ones mat_ and the counter', () => {
    const first = new MeshStandardMaterial({ name: 'mat' });
    const second = new MeshStandardMaterial({ name: 'mat' });
    const unnamed = new MeshBasicMaterial();
    const root = new Group();
    root.add(new Mesh(box, first), new Mesh(box, second), new Mesh(box, [unnamed, first]));
    const list = nameParts(root);
    expect(list).toEqual([first, second, unnamed]);
    expect(list.map((m) => m.name)).toEqual(['mat', 'mat_1', 'mat_2']);
    expect(new Set(list.map((m) => m.name)).size).toBe(3);
  });

  it('an unnamed material whose generated name is taken moves on to a free one', () => {
    const taken = new MeshStandardMaterial({ name: 'mat_1' });
    const unnamed = new MeshStandardMaterial();
    const root = new Group();
    root.add(new Mesh(box, taken), new Mesh(box, unnamed));
    expect(nameParts(root).map((m) => m.name)).toEqual(['mat_1', 'mat_1_2']);
  });
});

describe('mtlText', () => {
  it('writes the finishes as the worked examples give them', () => {
    const clay = new MeshStandardMaterial({
      name: 'mandombe_clay',
      color: 0xc97a45,
      roughness: 0.52,
      metalness: 0.06,
    });
    const brass = new MeshStandardMaterial({
      name: 'mandombe_brass',
      color: 0xc9a227,
      roughness: 0.28,
      metalness: 0.34,
    });
    const text = mtlText([clay, brass]);
    const entries = text.split('\n\n');
    expect(text.startsWith('# Exported by three-d-stage\nnewmtl mandombe_clay\n')).toBe(true);
    const kd = `Kd ${clay.color.r.toFixed(4)} ${clay.color.g.toFixed(4)} ${clay.color.b.toFixed(4)}`;
    expect(entries[0]!.split('\n').slice(1)).toEqual([
      'newmtl mandombe_clay',
      kd,
      'Ks 0.2000 0.2000 0.2000',
      'Ns 96',
      'd 1.0000',
    ]);
    expect(entries[1]!.split('\n')).toContain('Ns 144');
    expect(text.endsWith('d 1.0000\n\n')).toBe(true);
  });

  it('uses grey, roughness 0.5 and full opacity where a material has none of them', () => {
    const plain = { name: 'bare', opacity: 0.25 } as unknown as MeshStandardMaterial;
    expect(mtlText([plain]).split('\n').slice(1, 6)).toEqual([
      'newmtl bare',
      'Kd 0.8000 0.8000 0.8000',
      'Ks 0.2000 0.2000 0.2000',
      'Ns 100',
      'd 0.2500',
    ]);
  });
});

describe('objText and fileNameOf', () => {
  it.each([
    ['/home/u/Downloads/Mbote_mama_ (2).mtl', 'Mbote_mama_ (2).mtl'],
    ['C:\\Users\\u\\Downloads\\velmora.mtl', 'velmora.mtl'],
    ['velmora.mtl', 'velmora.mtl'],
  ])('the OBJ names %s as its material file', (path, name) => {
    expect(objText(fileNameOf(path), 'o zita_01\n')).toBe(`mtllib ${name}\no zita_01\n`);
  });
});
