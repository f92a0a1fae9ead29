export declare const defaultDataDragonUrl: string;
export declare const defaultVersion: string;
export declare function buildDefines(options: { dataDragonUrl?: string | undefined; version?: string | undefined }): Record<string, string>;
